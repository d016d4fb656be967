#pragma once

#include <cstdint>

namespace codec {

// Dequantises the 64 coefficients of one block (natural order) with `table` and runs the fixed
// point 8-point inverse DCT over rows and then columns, writing the 8 × 8 clamped samples to
// `out`, whose rows lie `outStride` bytes apart. `work` is scratch of 64 values.
void quantizeAndInverse(const int16_t* table, const int16_t* coefficients, uint8_t* out,
                        int64_t outStride, int32_t* work);

}  // namespace codec
