/*
 * Turns an image upright by mapping its orientation value to a rotation, a mirror or both, then
 * carries the EXIF data over and has it marked upright. An absent value or 1 returns a plain copy
 * before any of this.
 */
#include "transform/bake_orientation.h"

#include "exif/exif_data.h"
#include "image/exif_orientation.h"
#include "image/image.h"
#include "transform/copy_rotate.h"
#include "transform/flip.h"

namespace codec {

Image bakeOrientation(const Image& image) {
    const auto orientation = exifOrientation(image);
    if (!orientation || *orientation == 1) return Image::from(image);
    Image result;
    switch (*orientation) {
        case 2:
            result = Image::from(image);
            flipHorizontal(result);
            break;
        case 3:
            result = Image::from(image);
            flipHorizontalVertical(result);
            break;
        case 4:
            result = Image::from(image);
            flipVertical(result);
            break;
        case 5:
            // Rotating, then mirroring, swaps the axes: result pixel (k, j) ends up reading stored
            // pixel (j, k).
            result = copyRotate(image, 90);
            flipHorizontal(result);
            break;
        case 6:
            result = copyRotate(image, 90);
            break;
        case 7:
            result = copyRotate(image, -90);
            flipHorizontal(result);
            break;
        case 8:
            result = copyRotate(image, -90);
            break;
        default:
            result = Image::from(image);
            break;
    }
    // The EXIF data must be in place before the next call adjusts it.
    result.setExif(ExifData::from(image.exif()));
    exifTurnedUpright(result, *orientation);
    return result;
}

}  // namespace codec
