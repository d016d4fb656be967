/*
 * Writes ARGB words out as RGBA bytes, using shifts so that the machine's byte order has no
 * effect, and lists the kernel tables to choose from.
 */
#include "formats/webp/vp8l_rgba.h"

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

const KernelSets<VP8LKernels>& vp8lKernelSets() {
    // Built on the first call and then shared; the sse2 initialiser follows the field order of
    // VP8LKernels.
    static const KernelSets<VP8LKernels> sets = {
        {"plain", CpuLevel::plain, VP8LKernels()},
#if defined(__SSE2__)
        {"sse2", CpuLevel::sse2,
         VP8LKernels{argbToRgbaSse2, vp8lPredictorAddSse2(), addGreenToBlueAndRedSse2,
                     colorTransformInverseSse2}},
#endif
    };
    return sets;
}

}  // namespace codec
