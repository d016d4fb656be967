#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "image/image_data.h"

namespace codec {

// One channel as the file stores it: a plane of the data window's size holding samples only at
// the columns and rows of its sampling.
struct ExrSampledPlane {
    ImageData* data = nullptr;
    int64_t xSampling = 1;
    int64_t ySampling = 1;
};

// The luminance weights of the primaries of an EXR "chromaticities" attribute (red, green,
// blue and white x, y), the standard ones without it.
std::array<double, 3> exrLuminanceWeights(
    const std::optional<std::array<float, 8>>& chromaticities);

// Turns luminance Y and chroma RY = (R - Y) / Y, BY = (B - Y) / Y into channels 0 to 2 of `rgb`.
// Subsampled planes are widened by linear interpolation between their stored samples; `top`
// is the data window's first row, on which the row sampling is counted.
void exrLumaChromaToRgb(const ExrSampledPlane& y, const ExrSampledPlane& ry,
                        const ExrSampledPlane& by, int64_t top,
                        const std::array<double, 3>& weights, ImageData& rgb);

}  // namespace codec
