/*
 * Builds the shared lane kernels for AVX2: their always-inlined helpers take on this function's
 * instruction set, so it must run only on processors that have it.
 */
#include "formats/png/png_filter.h"

#if defined(__x86_64__) || defined(__i386__)
#include "formats/png/png_filter_lanes.h"
#include "util/kernel_set.h"

namespace codec {

PM_TARGET_AVX2 void unfilterRowAvx2(PngFilterType type, uint8_t* row, const uint8_t* previous,
                                    size_t length, int bpp) {
    unfilterRowLanes(type, row, previous, length, bpp);
}

}  // namespace codec

#endif
