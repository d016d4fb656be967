#pragma once

#include <cstdint>

#include "formats/decoder.h"

namespace codec {

// The pixel limit of every decoder under the fuzzer: the default allows images of 768 MB,
// beyond the fuzzer's time and memory; the checks are the same at any limit.
inline constexpr int64_t kFuzzMaxPixels = 1 << 20;

// Lowers a decoder's limit through the base, whatever its format.
inline void limitForFuzzing(Decoder& decoder) {
    decoder.maxPixels = kFuzzMaxPixels;
}

}  // namespace codec
