/*
 * Builds the kernel tables that the decoder calls through, plain first and then the SSE2 one where
 * the build has it.
 */
#include "formats/webp/vp8_filter.h"

namespace codec {

namespace {

#if defined(__SSE2__)
VP8Filter sse2Filter() {
    // Starts as the plain table, so a kernel not assigned below, such as transformAC3, still
    // works.
    VP8Filter sse2;
    sse2.transformOne = transformOneSse2;
    sse2.transformTwo = transformTwoSse2;
    sse2.transformDC = transformDCSse2;
    sse2.simpleVFilter16 = simpleVFilter16Sse2;
    sse2.simpleHFilter16 = simpleHFilter16Sse2;
    sse2.simpleVFilter16i = simpleVFilter16iSse2;
    sse2.simpleHFilter16i = simpleHFilter16iSse2;
    sse2.vFilter16 = vFilter16Sse2;
    sse2.hFilter16 = hFilter16Sse2;
    sse2.vFilter16i = vFilter16iSse2;
    sse2.hFilter16i = hFilter16iSse2;
    sse2.vFilter8 = vFilter8Sse2;
    sse2.hFilter8 = hFilter8Sse2;
    sse2.vFilter8i = vFilter8iSse2;
    sse2.hFilter8i = hFilter8iSse2;
    sse2.yuvRow = yuvRowToRgbaSse2;
    sse2.chromaPairs = chromaPairsSse2;
    return sse2;
}
#endif

}  // namespace

const KernelSets<VP8Filter>& vp8KernelSets() {
    // Built once, on the first call; later calls return a reference to the same tables.
    static const KernelSets<VP8Filter> sets = {
        {"plain", CpuLevel::plain, VP8Filter()},
#if defined(__SSE2__)
        {"sse2", CpuLevel::sse2, sse2Filter()},
#endif
    };
    return sets;
}

}  // namespace codec
