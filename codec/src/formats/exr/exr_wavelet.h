#pragma once

#include <cstdint>
#include <span>

#include "util/kernel_set.h"

namespace codec {

// One of the three finest levels of the inverse wavelet for values side by side (ox = 1), with
// corners `distance` = 1, 2 or 4 columns apart: `blocks` blocks from row[0] and below[0] on,
// block k at columns 2·distance·k and 2·distance·k + distance, each its vertical pairs and then
// its horizontal ones, with the 14-bit pair step or the 16-bit one; the columns between the
// corners are left as they are. Returns the blocks done; the caller does the rest.
using ExrWaveletLevelKernel = int64_t (*)(uint16_t* row, uint16_t* below, int64_t blocks,
                                          int distance, bool fourteenBits);
struct ExrWaveletKernels {
    ExrWaveletLevelKernel level;
};
const KernelSets<ExrWaveletKernels>& exrWaveletKernelSets();
// SSE2 for the distances 1, 2 and 4, none done for others (exr_wavelet_sse2.cpp).
int64_t waveletLevelSse2(uint16_t* row, uint16_t* below, int64_t blocks, int distance,
                         bool fourteenBits);

// The inverse two-dimensional Haar wavelet transform of PIZ blocks.
class ExrWavelet {
  public:
    // Transforms, in place, the nx × ny values whose value (i, j) is at start + i·ox + j·oy.
    // maxValue below 16384 selects the 14-bit pair step, else the 16-bit one. The values must
    // lie inside `values` (std::out_of_range otherwise).
    static void decode(std::span<uint16_t> values, int64_t start, int64_t nx, int64_t ox,
                       int64_t ny, int64_t oy, int maxValue);
    // The same with the finest levels done by `kernels`.
    static void decode(std::span<uint16_t> values, int64_t start, int64_t nx, int64_t ox,
                       int64_t ny, int64_t oy, int maxValue, const ExrWaveletKernels& kernels);
};

}  // namespace codec
