#pragma once

#include <span>

#include "image/interpolation.h"

namespace codec {

class Image;

// A new image whose every frame has exactly width x height pixels in the upright orientation:
// the source is read through its EXIF orientation (tag 274 of "ifd0"), which the result then
// lacks. A side below 1 follows from the other by the upright aspect ratio. The kernel is the
// area average, or the nearest pixel for a palette image; `interpolation` is accepted and not
// consulted. 8-bit images (and, for the nearest pixel, any whole-byte pixels) are resized on
// their bytes and never turned in full first. The source is not modified.
Image copyResize(const Image& image, int width, int height = 0,
                 Interpolation interpolation = Interpolation::average);

// The stored width / height, exchanged for orientations 5 to 8; 0 without pixel data.
int orientedWidth(const Image& image, int orientation);
int orientedHeight(const Image& image, int orientation);

// Whether the byte path can resize the image with the kernel: for `nearest`, whole-byte
// pixels; for the others, 8-bit storage without palette.
bool canResizeBytes(const Image& image, Interpolation interpolation);

// Runs the byte path for one frame into `dst` and returns true, or returns false with nothing
// written when the frame or the destination cannot take it. xs and ys are the nearest
// kernel's source columns and rows in the frame's upright coordinates.
bool resizeBytes(const Image& frame, Image& dst, Interpolation interpolation, int width,
                 double xScale, double yScale, int height, std::span<const int> xs,
                 std::span<const int> ys, int orientation);

}  // namespace codec
