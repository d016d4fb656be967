#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/png/png_filter.h"

namespace codec {

// SSE2 kernels for the serial filters (sub, average, paeth) at 3 and 4 bytes per pixel, where
// the channels of a pixel are undone side by side in one register. `previous` may be null (a
// row of zeros); `length` must be a multiple of bpp. Returns false where no such kernel exists
// (other filters or pixel sizes, or a build without SSE2); the caller then runs the scalar kernel.
bool unfilterRowSse2(PngFilterType type, uint8_t* row, const uint8_t* previous, size_t length,
                     int bpp);

}  // namespace codec
