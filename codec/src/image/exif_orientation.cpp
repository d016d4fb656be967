#include "image/exif_orientation.h"

#include "exif/exif_data.h"
#include "image/image.h"

namespace codec {

std::optional<int64_t> exifOrientation(const ExifData& exif) {
    const IfdDirectory* ifd0 = exif.find("ifd0");
    return ifd0 ? ifd0->orientation() : std::nullopt;
}

std::optional<int64_t> exifOrientation(const Image& image) {
    return image.hasExif() ? exifOrientation(image.exif()) : std::nullopt;
}

void removeExifOrientation(ExifData& exif) {
    if (IfdDirectory* ifd0 = exif.find("ifd0")) ifd0->setOrientation(std::nullopt);
}

void removeExifOrientation(Image& image) {
    if (image.hasExif()) removeExifOrientation(image.exif());
}

}  // namespace codec
