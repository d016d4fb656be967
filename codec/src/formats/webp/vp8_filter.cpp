#include "formats/webp/vp8_filter.h"

#include <vector>

namespace codec {

namespace {

std::vector<VP8KernelSet> makeSets() {
    std::vector<VP8KernelSet> sets;
    sets.push_back({"plain", VP8Filter()});
#if defined(__SSE2__)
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
    sets.push_back({"sse2", sse2});
#endif
    return sets;
}

}  // namespace

std::span<const VP8KernelSet> vp8KernelSets() {
    static const std::vector<VP8KernelSet> sets = makeSets();
    return sets;
}

const VP8Filter& vp8Kernels() {
    static const VP8Filter& best = vp8KernelSets().back().kernels;
    return best;
}

}  // namespace codec
