#pragma once

#include <cstdint>
#include <vector>

#include "util/kernel_set.h"

namespace codec {

// Dequantises the 64 coefficients of one block (natural order) with `table` and runs the fixed
// point 8-point inverse DCT over rows and then columns, writing the 8 × 8 clamped samples to
// `out`, whose rows lie `outStride` bytes apart. `work` is scratch of 64 values.
void quantizeAndInverse(const int16_t* table, const int16_t* coefficients, uint8_t* out,
                        int64_t outStride, int32_t* work);

// quantizeAndInverse over `count` blocks side by side, in one call: block c's 64 coefficients at
// coefficients + 64 c, its samples at out + 8 c.
void quantizeAndInverseRow(const int16_t* table, const int16_t* coefficients, int count,
                           uint8_t* out, int64_t outStride, int32_t* work);

// The samples of a block whose coefficients 1 to 63 are 0, as quantizeAndInverse gives them:
// one value everywhere.
void jpegInverseDcOnly(const int16_t* table, const int16_t* coefficients, uint8_t* out,
                       int64_t outStride);

// The passes in 64-bit arithmetic, for any coefficients: the reference, and the vector forms' path
// for blocks beyond their range.
void jpegInverseGeneral(const int16_t* table, const int16_t* coefficients, uint8_t* out,
                        int64_t outStride, int32_t* work);

// The kernels behind quantizeAndInverseRow, one set for each instruction level: the plain one (the
// reference) and vector ones giving the same samples; quantizeAndInverseRow uses the widest.
using JpegInverseKernel = void (*)(const int16_t* table, const int16_t* coefficients, int count,
                                   uint8_t* out, int64_t outStride, int32_t* work);
struct JpegInverseKernels {
    JpegInverseKernel inverse;
};
const KernelSets<JpegInverseKernels>& jpegInverseKernelSets();

// The general case in vector registers, 4 rows or columns at a time (SSE2), with the same
// integer arithmetic in 32-bit lanes (jpeg_quantize_io_lanes.h). A block with a dequantised
// coefficient beyond kJpegInverseSimdLimit returns false without writing anything, and the
// caller runs the plain transform.
bool quantizeAndInverseSse2(const int16_t* table, const int16_t* coefficients, uint8_t* out,
                            int64_t outStride);
// Whole rows of blocks in AVX2, and the same code built for AVX-512 (more registers, broadcast
// operands); they also build DC-only blocks and run the plain transform where a block is beyond
// the lanes' range.
void quantizeAndInverseRowAvx2(const int16_t* table, const int16_t* coefficients, int count,
                               uint8_t* out, int64_t outStride, int32_t* work);
void quantizeAndInverseRowAvx512(const int16_t* table, const int16_t* coefficients, int count,
                                 uint8_t* out, int64_t outStride, int32_t* work);

}  // namespace codec
