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
    if (w < 0 || h < 0 || b < 0 || s < 0 || (w > 0 && h > 0 && (b == 0 || s < w * b))) {
        throw std::out_of_range("OrientedSource: invalid layout");
    }
    if (w > 0 && h > 0 && static_cast<size_t>((h - 1) * s + w * b) > bytes.size()) {
        throw std::out_of_range("OrientedSource: pixels outside the bytes");
    }
    swapsAxes_ = orientationSwapsAxes(orientation);
    const OrientedSize upright = orientedSize(storedWidth, storedHeight, orientation);
    width = upright.width;
    height = upright.height;
    switch (orientation) {
        case 2:
            base = b * (w - 1);
            colStep = -b;
            rowStep = s;
            break;
        case 3:
            base = b * (w - 1) + s * (h - 1);
            colStep = -b;
            rowStep = -s;
            break;
        case 4:
            base = s * (h - 1);
            colStep = b;
            rowStep = -s;
            break;
        case 5:
            base = 0;
            colStep = s;
            rowStep = b;
            break;
        case 6:
            base = s * (h - 1);
            colStep = -s;
            rowStep = b;
            break;
        case 7:
            base = b * (w - 1) + s * (h - 1);
            colStep = -s;
            rowStep = -b;
            break;
        case 8:
            base = b * (w - 1);
            colStep = s;
            rowStep = -b;
            break;
        default:
            base = 0;
            colStep = b;
            rowStep = s;
            break;
    }
    if (w == 0 || h == 0) base = 0;
}

}  // namespace codec
