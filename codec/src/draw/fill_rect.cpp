#include "draw/fill_rect.h"

#include <algorithm>

#include "image/image.h"

namespace codec {

Image& fillRect(Image& image, const Color& color, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    const int64_t w = image.width();
    const int64_t h = image.height();
    int64_t left = std::min(x1, x2), right = std::max(x1, x2);
    int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
    // Clamping the corners of a rectangle that misses the image would paint its edge row or
    // column; such a rectangle fills nothing.
    if (image.data() == nullptr || right < 0 || bottom < 0 || left >= w || top >= h) {
        return image;
    }
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min(right, w - 1);
    bottom = std::min(bottom, h - 1);
    PixelRangeIterator range = image.getRange(left, top, right - left + 1, bottom - top + 1);
    while (range.moveNext()) range.current().set(color);
    return image;
}

}  // namespace codec
