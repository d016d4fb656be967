#pragma once

#include <cstdint>
#include <span>

namespace codec {

// The inverse two-dimensional Haar wavelet transform of PIZ blocks.
class ExrWavelet {
  public:
    // Transforms, in place, the nx × ny values whose value (i, j) is at start + i·ox + j·oy.
    // maxValue below 16384 selects the 14-bit pair step, else the 16-bit one. The values must
    // lie inside `values` (std::out_of_range otherwise).
    static void decode(std::span<uint16_t> values, int64_t start, int64_t nx, int64_t ox,
                       int64_t ny, int64_t oy, int maxValue);
    // The same without vector kernels: the form decode must equal.
    static void decodePlain(std::span<uint16_t> values, int64_t start, int64_t nx, int64_t ox,
                            int64_t ny, int64_t oy, int maxValue);

  private:
    static void transform(std::span<uint16_t> values, int64_t start, int64_t nx, int64_t ox,
                          int64_t ny, int64_t oy, int maxValue, bool vector);
};

}  // namespace codec
