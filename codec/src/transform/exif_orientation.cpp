/*
 * Reads or removes the orientation tag, checking for EXIF data and then for "ifd0", so an image
 * lacking either gives no value and stays unchanged.
 */
#include "transform/exif_orientation.h"

#include "exif/exif_data.h"
#include "image/image.h"

namespace codec {

std::optional<int64_t> exifOrientation(const Image& image) {
    if (!image.hasExif()) return std::nullopt;
    const IfdDirectory* ifd0 = image.exif().find("ifd0");
    if (ifd0 == nullptr) return std::nullopt;
    return ifd0->orientation();
}

void removeExifOrientation(Image& image) {
    if (!image.hasExif()) return;
    if (IfdDirectory* ifd0 = image.exif().find("ifd0")) ifd0->remove(IfdDirectory::kOrientationTag);
}

}  // namespace codec
