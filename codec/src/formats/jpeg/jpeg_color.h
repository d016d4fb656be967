#pragma once

#include <cstdint>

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

}  // namespace codec
