/*
 * Reads and removes the orientation stored in "ifd0" and turns an orientation into byte steps for
 * visiting stored pixels in upright order. The Image forms ask hasExif() before calling exif(),
 * since that call would create empty EXIF data, and then pass on to the ExifData forms. No
 * function here touches a pixel.
 */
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

void exifTurnedUpright(ExifData& exif, int64_t orientation) {
    removeExifOrientation(exif);
    if (orientationMovesPixels(orientation)) {
        exif.thumbnail.reset();
        exif.remove("ifd1");
    }
}

void exifTurnedUpright(Image& image, int64_t orientation) {
    if (image.hasExif()) exifTurnedUpright(image.exif(), orientation);
}

// The base is the stored corner that becomes the upright top left. For 5 to 8 an upright row runs
// along a stored column, so colStep is a multiple of stride and the caller's loops must use the
// swapped size.
OrientedSteps orientedSteps(ptrdiff_t width, ptrdiff_t height, ptrdiff_t stride, ptrdiff_t bpp,
                            int64_t orientation) {
    const ptrdiff_t lastCol = bpp * (width - 1);
    const ptrdiff_t lastRow = stride * (height - 1);
    switch (orientation) {
        case 2:  // mirrored left-right
            return {lastCol, -bpp, stride};
        case 3:  // turned 180 degrees
            return {lastCol + lastRow, -bpp, -stride};
        case 4:  // mirrored top-bottom
            return {lastRow, bpp, -stride};
        case 5:  // transposed
            return {0, stride, bpp};
        case 6:  // needs a quarter turn clockwise
            // With 3 x 2 pixels of 1 byte and stride 3 this is {3, -3, 1}: the upright rows read
            // bytes 3 0, 4 1 and 5 2.
            return {lastRow, -stride, bpp};
        case 7:  // transverse
            return {lastCol + lastRow, -stride, -bpp};
        case 8:  // needs a quarter turn anticlockwise
            return {lastCol, stride, -bpp};
        default:
            return {0, bpp, stride};
    }
}

}  // namespace codec
