#pragma once

#include <cstdint>

namespace codec {

// Horizontal differencing undone on SSE2 for rows of 3- or 4-byte pixels: from the second
// pixel on, each byte gets the byte a pixel to its left added, several pixels a step (the sums
// within a register by shifted adds, the last pixel carried on). Returns how many leading bytes
// of the row are done (the first pixel, which has nothing to add, counts as done); the caller
// finishes the rest with the plain form. A build without SSE2 does only the first pixel.
int64_t accumulatePixelsSse2(uint8_t* row, int64_t bytes, int pixelBytes);

}  // namespace codec
