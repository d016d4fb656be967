#pragma once

#include <cstddef>
#include <cstdint>

namespace codec {

// The two steps of exrUnpredictAndInterleave on SSE2 for the bulk of a block; each returns how
// far it got (0 in a build without SSE2) and the caller does the rest as the plain form does.
//
// Undoes the predictor over t[0, n): t[i] = t[i − 1] + t[i] − 128 modulo 256 from i = 1 on,
// 16 bytes at a time from the start; returns the bytes done.
size_t exrUnpredictSse2(uint8_t* t, size_t n);
// out[2i] = first[i] and out[2i + 1] = second[i] for i below n, 16 at a time; returns the i
// done.
size_t exrInterleaveSse2(const uint8_t* first, const uint8_t* second, uint8_t* out, size_t n);

}  // namespace codec
