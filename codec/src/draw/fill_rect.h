#pragma once

#include <cstdint>

namespace codec {

class Color;
class Image;

// Sets every pixel of the rectangle with corners (x1, y1) and (x2, y2), both inclusive and in
// any order, to `color` without blending, and returns the image. The rectangle is clipped to
// the image; one wholly outside the image fills nothing.
Image& fillRect(Image& image, const Color& color, int64_t x1, int64_t y1, int64_t x2, int64_t y2);

}  // namespace codec
