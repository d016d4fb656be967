#pragma once

#include <cstdint>

#include "draw/blend_mode.h"

namespace codec {

class Color;
class Image;
class Pixel;

// Blends `color` into pixel (x, y) of the image by the mode and returns the image; a position
// outside the image changes nothing. `direct`, and any palette image, take the colour as it is
// (a palette index for a palette image).
Image& drawPixel(Image& image, int64_t x, int64_t y, const Color& color,
                 BlendMode blend = BlendMode::alpha);
Image& drawPixel(Image& image, int64_t x, int64_t y, const Pixel& color,
                 BlendMode blend = BlendMode::alpha);

}  // namespace codec
