/*
 * Builds the shared lane kernels for SSE2, and defines nothing where the build does not target it.
 */
#include "formats/png/png_filter.h"

#if defined(__SSE2__)
#include "formats/png/png_filter_lanes.h"
#endif

namespace codec {

#if defined(__SSE2__)

void unfilterRowSse2(PngFilterType type, uint8_t* row, const uint8_t* previous, size_t length,
                     int bpp) {
    unfilterRowLanes(type, row, previous, length, bpp);
}

#endif

}  // namespace codec
