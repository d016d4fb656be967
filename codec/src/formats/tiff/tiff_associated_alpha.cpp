/*
 * Converts colour samples that were multiplied by alpha back to plain colour, taking the last
 * channel as alpha. Images of 8 and 16 bits go through an integer loop over the raw samples, other
 * formats through a pixel cursor in doubles, and a separate function does the same for a single
 * value.
 */
#include "formats/tiff/tiff_associated_alpha.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace codec {

namespace {

template <typename T>
void unassociate(T* samples, int64_t pixels, int channels, uint32_t max) {
    const int colours = channels - 1;
    for (int64_t i = 0; i < pixels; ++i, samples += channels) {
        const uint64_t a = samples[colours];
        // Zero alpha can't be divided by, so the colours stay as stored.
        if (a == 0) continue;
        for (int c = 0; c < colours; ++c) {
            // Adding half of alpha rounds to nearest: sample 64 with alpha 128 gives (16320 + 64)
            // / 128 = 128. A colour above its alpha would exceed the maximum, hence the cap.
            const uint64_t v = (uint64_t{samples[c]} * max + a / 2) / a;
            samples[c] = static_cast<T>(std::min<uint64_t>(v, max));
        }
    }
}

}  // namespace

double unassociatedSample(double value, double alpha, double max) {
    // Written as a negation so that NaN is returned early too.
    if (!(alpha > 0)) return value;
    return std::min(max, std::floor((value * max + std::floor(alpha / 2)) / alpha));
}

void unassociateAlpha(Image& image) {
    ImageData& data = *image.data();
    const int channels = data.numChannels();
    if (channels < 2) return;
    const int64_t pixels = int64_t{data.width()} * data.height();
    switch (data.format()) {
        case Format::uint8:
            unassociate(data.dataAs<uint8_t>(), pixels, channels, 0xFF);
            return;
        case Format::uint16:
            unassociate(data.dataAs<uint16_t>(), pixels, channels, 0xFFFF);
            return;
        default:
            break;
    }
    // Other sample types: through the pixel cursor, in real numbers.
    const bool integer = data.format() != Format::float16 && data.format() != Format::float32 &&
                         data.format() != Format::float64;
    Pixel p = data.getPixel(0, 0);
    for (int64_t y = 0; y < data.height(); ++y) {
        for (int64_t x = 0; x < data.width(); ++x) {
            data.getPixel(x, y, p);
            const double a = p[channels - 1];
            if (!(a > 0)) continue;
            const double max = p.maxChannelValue();
            for (int c = 0; c < channels - 1; ++c) {
                double v = p[c] * max / a;
                // Only integer formats are rounded and capped; floating-point results keep their
                // fraction and may exceed the maximum.
                if (integer) v = std::min(max, std::floor(v + 0.5));
                p.set(c, v);
            }
        }
    }
}

}  // namespace codec
