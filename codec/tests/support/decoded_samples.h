#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"

namespace codec::test {

// Every channel of every pixel in row order, as stored (a palette pixel gives its entry's
// channels).
std::vector<int> channelValues(const Image& image);

// Every pixel laid out as ImageMagick's raw maps lay it out: map "gray", "rgb" or "rgba", samples
// scaled from the image's range to `depth` bits (8 or 16) and rounded; grey is repeated into
// red, green and blue, alpha is opaque without an alpha channel, palette entries are looked up.
std::vector<uint16_t> mapSamples(const Image& image, const std::string& map, int depth);

// The largest difference between two sample lists of equal length; -1 when the lengths differ.
int maxDifference(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b);

}  // namespace codec::test
