/*
 * Checks the stored layout, then turns the orientation into a start offset and two steps, so that
 * kernels can address upright pixels without handling each orientation.
 */
#include "transform/oriented_source.h"

#include <stdexcept>

#include "image/exif_orientation.h"

namespace codec {

OrientedSource::OrientedSource(std::span<const uint8_t> bytes_, int storedWidth, int storedHeight,
                               ptrdiff_t stride, int bpp_, int orientation)
    : bytes(bytes_), bpp(bpp_) {
    const ptrdiff_t w = storedWidth;
    const ptrdiff_t h = storedHeight;
    const ptrdiff_t b = bpp;
    const ptrdiff_t s = stride;
    // Negative values are refused first, as the cast to size_t below would wrap them.
    if (w < 0 || h < 0 || b < 0 || s < 0 || (w > 0 && h > 0 && (b == 0 || s < w * b))) {
        throw std::out_of_range("OrientedSource: invalid layout");
    }
    // Two rows of three 4-byte pixels at stride 16 need 28 bytes.
    if (w > 0 && h > 0 && static_cast<size_t>((h - 1) * s + w * b) > bytes.size()) {
        throw std::out_of_range("OrientedSource: pixels outside the bytes");
    }
    swapsAxes_ = orientationSwapsAxes(orientation);
    const OrientedSize upright = orientedSize(storedWidth, storedHeight, orientation);
    width = upright.width;
    height = upright.height;
    const OrientedSteps steps = orientedSteps(w, h, s, b, orientation);
    base = steps.base;
    colStep = steps.colStep;
    rowStep = steps.rowStep;
    if (w == 0 || h == 0) base = 0;
}

}  // namespace codec
