/*
 * Flattens decoded images into plain number lists, so that a decode can be compared with reference
 * samples by its largest error. Both flatteners walk the rows from y = 0 and each row from x = 0,
 * so lists made from images of equal size and layout line up index for index in maxDifference.
 */
#include "support/decoded_samples.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace codec::test {

std::vector<int> channelValues(const Image& image) {
    std::vector<int> out;
    const int n = image.numChannels();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Pixel p = image.getPixel(x, y);
            for (int c = 0; c < n; ++c) out.push_back(static_cast<int>(p[c]));
        }
    }
    return out;
}

std::vector<uint16_t> mapSamples(const Image& image, const std::string& map, int depth) {
    std::vector<uint16_t> out;
    const int n = image.numChannels();
    const double top = depth == 16 ? 65535.0 : 255.0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Pixel p = image.getPixel(x, y);
            const double max = p.maxChannelValue();
            // Rounds to nearest: with a maximum of 15 at depth 8, a stored 7 becomes 7 * 255 / 15
            // = 119.
            auto at = [&](int c) { return static_cast<uint16_t>(std::lround(p[c] * top / max)); };
            const uint16_t r = at(0);
            const uint16_t g = n >= 3 ? at(1) : r;
            const uint16_t b = n >= 3 ? at(2) : r;
            // Two channels are grey and alpha, so alpha is channel 1 there and channel 3 from four
            // up.
            const uint16_t a = n == 2 ? at(1) : n >= 4 ? at(3) : static_cast<uint16_t>(top);
            if (map == "gray") {
                out.push_back(r);
            } else {
                out.insert(out.end(), {r, g, b});
                if (map == "rgba") out.push_back(a);
            }
        }
    }
    return out;
}

int maxDifference(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    if (a.size() != b.size()) return -1;
    int worst = 0;
    // The subtraction is done in int, so 3 - 5 gives -2 and counts as 2 instead of wrapping.
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

}  // namespace codec::test
