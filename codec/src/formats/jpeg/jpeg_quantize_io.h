#pragma once

#include <cstdint>
#include <vector>

namespace codec {

// Dequantises the 64 coefficients of one block (natural order) with `table` and runs the fixed
// point 8-point inverse DCT over rows and then columns, writing the 8 × 8 clamped samples to
// `out`, whose rows lie `outStride` bytes apart. `work` is scratch of 64 values.
void quantizeAndInverse(const int16_t* table, const int16_t* coefficients, uint8_t* out,
                        int64_t outStride, int32_t* work);

// The kernels behind quantizeAndInverse, for the tests: the plain one (the reference) and the
// vector ones the processor can run, which give the same samples; quantizeAndInverse uses the
// widest.
using JpegInverseKernel = void (*)(const int16_t* table, const int16_t* coefficients, uint8_t* out,
                                   int64_t outStride, int32_t* work);
struct JpegInverseKernels {
    const char* name;
    JpegInverseKernel inverse;
};
std::vector<JpegInverseKernels> jpegInverseKernels();

}  // namespace codec
