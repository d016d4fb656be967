#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "image/image.h"

namespace pelmora {

// The fitted size of a w x h image (already upright) under the longest-side limit: the longer
// side becomes maxDimension, the other is scaled and rounded (halves away from zero) into
// 1..maxDimension. Unchanged when neither side exceeds the limit or the limit is 0.
struct FitSize {
    int width;
    int height;
};
FitSize fitSize(int uprightWidth, int uprightHeight, int maxDimension);

// Fit (resize to the longest side, orientation applied), turn upright when the EXIF block is too
// large for the JPEG (which then cannot carry the orientation) and flatten (alpha drawn onto a
// new white image that keeps the EXIF data and ICC profile): the image that the encoder then
// writes; absent when the image needs none of these and is written as it is.
std::optional<codec::Image> prepareForJpeg(const codec::Image& image, int maxDimension);

// What prepareForJpeg gives, made from an image that is no longer needed: the source is released
// as soon as it is resized, and an 8-bit image with alpha is flattened in its own storage rather
// than copied onto a new white image. encodeJpg writes the same bytes for both results.
codec::Image fitAndFlatten(codec::Image image, int maxDimension);

// The baseline JPEG of the image fitted to maxDimension and flattened onto white, at the
// quality clamped to 1..100.
std::vector<uint8_t> encodeJpeg(const codec::Image& image, int maxDimension, int quality);

}  // namespace pelmora
