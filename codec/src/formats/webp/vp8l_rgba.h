#pragma once

#include <array>
#include <cstdint>

#include "util/kernel_set.h"

#include "formats/webp/vp8l_transform.h"

namespace codec {

// The lossless decoder's output kernel: `count` ARGB pixels (alpha in the top byte) as RGBA
// bytes. The plain form is the reference for its twins.
void argbToRgbaPlain(const uint32_t* argb, uint8_t* rgba, int count);
// With SSE2, 4 pixels at a time (the plain form where SSE2 is missing).
void argbToRgbaSse2(const uint32_t* argb, uint8_t* rgba, int count);

// The lossless decoder's kernels, reached through one table chosen once; a default-made table
// holds the plain forms.
struct VP8LKernels {
    void (*argbToRgba)(const uint32_t* argb, uint8_t* rgba, int count) = argbToRgbaPlain;
    std::array<VP8LPredictorAdd, 16> predictorAdd = vp8lPredictorAddPlain;
    void (*addGreenToBlueAndRed)(uint32_t* pixels, int count) = addGreenToBlueAndRedPlain;
    void (*colorTransformInverse)(uint32_t multipliers, uint32_t* pixels,
                                  int count) = colorTransformInversePlain;
};

// The tables this processor runs, from the plain one to the fastest, with their names.
const KernelSets<VP8LKernels>& vp8lKernelSets();

}  // namespace codec
