#pragma once

#include <cstdint>

namespace codec {

// Inverse transforms that add one 4 x 4 block's residual to the prediction at `dst` (rows
// kVP8Bps apart), clamping to 0..255. The plain forms are the reference for faster twins.

// The full inverse DCT.
void transformOnePlain(const int16_t* in, uint8_t* dst);
// transformOnePlain on the block at `in` and on the next one (in + 16), 4 columns to the right.
void transformTwoPlain(const int16_t* in, uint8_t* dst);
// The same result for a block whose only non-zero coefficients are at raster positions 0, 1, 4.
void transformAC3Plain(const int16_t* in, uint8_t* dst);
// The same result for a block whose only non-zero coefficient is the DC.
void transformDCPlain(const int16_t* in, uint8_t* dst);

// The SSE2 twins (SSE2 is part of every x86-64 processor; absent elsewhere).
void transformOneSse2(const int16_t* in, uint8_t* dst);
void transformTwoSse2(const int16_t* in, uint8_t* dst);
void transformDCSse2(const int16_t* in, uint8_t* dst);

// The inverse Walsh-Hadamard transform of the second-order block: output i becomes coefficient
// 0 of luma block i (out[16 * i]).
void transformWHTPlain(const int16_t* in, int16_t* out);

}  // namespace codec
