#pragma once

#include <cstdint>

#include "util/kernel_set.h"

namespace codec {

// Row kernels that turn component samples into RGB bytes. Each writes `width` pixels: pixel x
// goes to out[p], out[p + 1], out[p + 2] with p = start + x × xStep, so one kernel serves every
// orientation. Component k's sample of pixel x is line_k[x >> shift_k].
struct JpegColorRow {
    const uint8_t* lines[4];
    int shifts[4];
    uint8_t* out;
    int64_t start;
    int64_t xStep;
    int width;
};

void jpegGreyRow(const JpegColorRow& row);
// YCbCr to RGB in 8-bit fixed point: R = Y + 1.402 (Cr - 128), G = Y - 0.344 (Cb - 128) -
// 0.714 (Cr - 128), B = Y + 1.772 (Cb - 128), rounded down and clamped.
void jpegYCbCrRow(const JpegColorRow& row);
void jpegRgbRow(const JpegColorRow& row);
// Four components (C, M, Y, K), or YCCK when `ycck`: R = C × K >> 8 and so on.
void jpegCmykRow(const JpegColorRow& row, bool ycck);

// The kernels of the common path: chroma first replicated to full width, then each pixel's
// YCbCr turned into RGB bytes one after another.
//   ycc: rgb[3x], rgb[3x + 1], rgb[3x + 2] from y[x], cb[x], cr[x], for x < width, with the
//        arithmetic of jpegYCbCrRow.
//   replicate: out[x] = in[x >> shift] for x < width, shift 1 or 2; `scratch` holds
//        (width + 1) / 2 bytes.
using JpegYccKernel = void (*)(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                               int width);
//   yccHalf: as ycc with chroma at half width, cb[x >> 1] and cr[x >> 1] for pixel x (4:2:2 and
//        4:2:0), widened within the conversion instead of replicated first.
using JpegReplicateKernel = void (*)(const uint8_t* in, uint8_t* out, int width, int shift,
                                     uint8_t* scratch);
void jpegYccRowPlain(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                     int width);
void jpegReplicateRowPlain(const uint8_t* in, uint8_t* out, int width, int shift, uint8_t* scratch);
void jpegYccHalfRowPlain(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                         int width);
// The widest kernels the processor can run.
void jpegYccRow(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, int width);
void jpegReplicateRow(const uint8_t* in, uint8_t* out, int width, int shift, uint8_t* scratch);
void jpegYccHalfRow(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                    int width);

// The kernels of the common path, one set for each instruction level: the plain ones (the
// reference) first; the functions above use the widest.
struct JpegYccKernels {
    JpegYccKernel ycc;
    JpegReplicateKernel replicate;
    JpegYccKernel yccHalf;
};
const KernelSets<JpegYccKernels>& jpegYccKernelSets();

// The vector forms, with the same results (jpeg_color_sse2.cpp, jpeg_color_avx2.cpp,
// jpeg_color_avx512.cpp; the AVX-512 form replicates as the AVX2 one).
void jpegYccRowSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                    int width);
void jpegReplicateRowSse2(const uint8_t* in, uint8_t* out, int width, int shift, uint8_t* scratch);
void jpegYccHalfRowSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                        int width);
void jpegYccRowAvx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                    int width);
void jpegReplicateRowAvx2(const uint8_t* in, uint8_t* out, int width, int shift, uint8_t* scratch);
void jpegYccHalfRowAvx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                        int width);
void jpegYccRowAvx512(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                      int width);
void jpegYccHalfRowAvx512(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                          int width);

}  // namespace codec
