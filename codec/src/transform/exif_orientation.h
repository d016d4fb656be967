#pragma once

#include <cstdint>
#include <optional>

namespace codec {

class Image;

// Tag 274 of directory "ifd0" of the image's EXIF data as an integer, or absent; never creates
// EXIF data on the image.
std::optional<int64_t> exifOrientation(const Image& image);

// Removes tag 274 from directory "ifd0" of the image's EXIF data, where there is one.
void removeExifOrientation(Image& image);

}  // namespace codec
