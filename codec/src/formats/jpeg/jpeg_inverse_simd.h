#pragma once

#include <cstdint>

namespace codec {

// quantizeAndInverse's general case in vector registers, 4 (SSE2) or 8 (AVX2) rows or columns
// at a time, with the same integer arithmetic in 32-bit lanes. That is exact while every
// dequantised coefficient lies within ±kJpegInverseSimdLimit (the intermediate values then stay
// below 2^31); a block beyond it returns false without writing anything, and the caller runs the
// plain transform. The AVX2 kernel needs a processor with AVX2.
constexpr int32_t kJpegInverseSimdLimit = 4096;
bool quantizeAndInverseSse2(const int16_t* table, const int16_t* coefficients, uint8_t* out,
                            int64_t outStride);
bool quantizeAndInverseAvx2(const int16_t* table, const int16_t* coefficients, uint8_t* out,
                            int64_t outStride);

}  // namespace codec
