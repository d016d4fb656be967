#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "util/kernel_set.h"

namespace codec {

// Undoes the byte predictor and the split into two halves of the RLE and ZIP compressors:
// `t` is expanded in place by the predictor, then interleaved into `out` (resized to t's size).
void exrUnpredictAndInterleave(std::span<uint8_t> t, std::vector<uint8_t>& out);

// The kernel behind it, for n > 0: t[i] = t[i - 1] + t[i] - 128 modulo 256 from i = 1 on, in
// place, then out[2i] = t[i] and out[2i + 1] = t[h + i], h = (n + 1) / 2.
using ExrUnpredictKernel = void (*)(uint8_t* t, size_t n, uint8_t* out);
struct ExrUnpredictKernels {
    ExrUnpredictKernel unpredictAndInterleave;
};
const KernelSets<ExrUnpredictKernels>& exrUnpredictKernelSets();

// The two steps of the plain form from a point on, with which a vector form finishes: the
// predictor from t[from] (from t[1] at the least), and the interleave from pair `from`.
inline void exrUnpredictFrom(uint8_t* t, size_t from, size_t n) {
    for (size_t i = std::max<size_t>(1, from); i < n; ++i) {
        t[i] = static_cast<uint8_t>(t[i - 1] + t[i] - 128);
    }
}
inline void exrInterleaveFrom(const uint8_t* t, size_t from, size_t n, uint8_t* out) {
    const size_t h = (n + 1) / 2;
    for (size_t k = from; k < h; ++k) out[2 * k] = t[k];
    for (size_t k = from; k < n - h; ++k) out[2 * k + 1] = t[h + k];
}

// Both steps on SSE2 16 bytes at a time, the rest as the plain form (exr_unpredict_sse2.cpp).
void exrUnpredictAndInterleaveSse2(uint8_t* t, size_t n, uint8_t* out);

}  // namespace codec
