#pragma once

#include <cstdint>

#include "util/kernel_set.h"

namespace codec {

// The colour an alpha channel is blended over, as integers (an 8-bit colour is expected; other
// values are used unchanged and the result clamped).
struct JpegBackground {
    int r = 255;
    int g = 255;
    int b = 255;
};

// c x a + bg x (1 - a) with a = alpha / 255, rounded half away from zero and clamped to 0..255.
uint8_t blendJpegChannel(int c, int alpha, int bg);

// Converts one row of 8-bit pixels (`channels` bytes each: R, G, B first and, when `alpha`, the
// alpha in the fourth) into level-shifted Y, Cb and Cr samples with the products of
// rgbYuvTable(). Columns from `width` up to `paddedWidth` repeat the last pixel.
void convertJpegRow(const uint8_t* pixels, int width, int channels, bool alpha,
                    const JpegBackground& background, const int32_t* rgbYuv, int8_t* y, int8_t* cb,
                    int8_t* cr, int paddedWidth);

// The conversion of `count` pixels of `channels` bytes (R, G, B first, no alpha applied) that
// convertJpegRow uses, one set for each instruction level: a plain one on the products of
// rgbYuvTable() and vector ones giving the same samples; the row conversion uses the widest.
using JpegColorKernel = void (*)(const uint8_t* pixels, int count, int channels,
                                 const int32_t* rgbYuv, int8_t* y, int8_t* cb, int8_t* cr);
struct JpegColorKernels {
    JpegColorKernel convert;
};
const KernelSets<JpegColorKernels>& jpegColorKernelSets();

void convertJpegPixelsPlain(const uint8_t* pixels, int count, int channels, const int32_t* rgbYuv,
                            int8_t* y, int8_t* cb, int8_t* cr);
// Eight pixels a step (jpeg_encoder_color_sse2.cpp).
void convertJpegPixelsSse2(const uint8_t* pixels, int count, int channels, const int32_t* rgbYuv,
                           int8_t* y, int8_t* cb, int8_t* cr);
// Sixteen pixels a step at 3 and 4 channels, else as SSE2 (jpeg_encoder_color_avx2.cpp).
void convertJpegPixelsAvx2(const uint8_t* pixels, int count, int channels, const int32_t* rgbYuv,
                           int8_t* y, int8_t* cb, int8_t* cr);

}  // namespace codec
