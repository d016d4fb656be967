#pragma once

#include <cstdint>
#include <span>

#include "formats/decoder.h"
#include "util/image_exception.h"

namespace codec {

// The pixel limit of every decoder under the fuzzer: the default allows images of 768 MB,
// beyond the fuzzer's time and memory; the checks are the same at any limit.
inline constexpr int64_t kFuzzMaxPixels = 1 << 20;

// Lowers a decoder's limit through the base, whatever its format.
inline void limitForFuzzing(Decoder& decoder) {
    decoder.maxPixels = kFuzzMaxPixels;
}

// One decoder on arbitrary bytes under the fuzzing limit: its content test first, as detection
// runs it, then a decode; an ImageException is how a malformed input is meant to end.
inline void fuzzDecoder(Decoder& decoder, std::span<const uint8_t> bytes) {
    limitForFuzzing(decoder);
    (void)decoder.isValidFile(bytes);
    try {
        (void)decoder.decode(bytes);
    } catch (const ImageException&) {
    }
}

}  // namespace codec
