#include "formats/webp/vp8l_rgba.h"

#include <vector>

namespace codec {

void argbToRgbaPlain(const uint32_t* argb, uint8_t* rgba, int count) {
    for (int x = 0; x < count; ++x, rgba += 4) {
        const uint32_t p = argb[x];
        rgba[0] = static_cast<uint8_t>(p >> 16);
        rgba[1] = static_cast<uint8_t>(p >> 8);
        rgba[2] = static_cast<uint8_t>(p);
        rgba[3] = static_cast<uint8_t>(p >> 24);
    }
}

namespace {

std::vector<VP8LKernelSet> makeSets() {
    std::vector<VP8LKernelSet> sets;
    sets.push_back({"plain", VP8LKernels()});
#if defined(__SSE2__)
    VP8LKernels sse2;
    sse2.argbToRgba = argbToRgbaSse2;
    sse2.predictorAdd = vp8lPredictorAddSse2();
    sse2.addGreenToBlueAndRed = addGreenToBlueAndRedSse2;
    sse2.colorTransformInverse = colorTransformInverseSse2;
    sets.push_back({"sse2", sse2});
#endif
    return sets;
}

}  // namespace

std::span<const VP8LKernelSet> vp8lKernelSets() {
    static const std::vector<VP8LKernelSet> sets = makeSets();
    return sets;
}

const VP8LKernels& vp8lKernels() {
    static const VP8LKernels& best = vp8lKernelSets().back().kernels;
    return best;
}

}  // namespace codec
