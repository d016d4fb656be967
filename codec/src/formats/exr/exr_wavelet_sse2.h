#pragma once

#include <cstdint>

namespace codec {

// The finest level of the inverse wavelet on SSE2 for values side by side (ox = 1): `blocks`
// 2 × 2 blocks from row[0] and below[0] on, block k at columns 2k and 2k + 1, each its vertical
// pairs and then its horizontal ones, as the plain level does them. Returns the blocks done (a
// multiple of 4, 0 in a build without SSE2); the caller does the rest.
int64_t waveletFinestSse2(uint16_t* row, uint16_t* below, int64_t blocks, bool fourteenBits);

}  // namespace codec
