#pragma once

namespace codec {

class Image;

// A new image holding every frame turned clockwise by `angle` degrees (negative values turn
// anticlockwise). Multiples of 90 turn exactly; other angles sample the nearest source pixel
// and leave the corners in the background colour (zero without one). Each frame is turned at
// its own size. The source is not modified.
Image copyRotate(const Image& image, int angle);

}  // namespace codec
