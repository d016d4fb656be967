#pragma once

#include <cstdint>
#include <span>

#include "formats/decoder.h"
#include "util/image_exception.h"

namespace codec {

// The limits of every decoder under the fuzzer: the defaults allow images of gigabytes, beyond
// the fuzzer's time and memory; the checks are the same at any limit.
inline constexpr int64_t kFuzzMaxPixels = 1 << 20;

inline DecodeLimits fuzzLimits() {
    DecodeLimits limits;
    limits.maxPixels = kFuzzMaxPixels;
    // Four 32-bit channels of the largest image.
    limits.maxImageBytes = kFuzzMaxPixels * 16;
    limits.maxBufferBytes = kFuzzMaxPixels * 16;
    limits.maxDirectories = 64;
    limits.maxScans = 100;
    limits.exif = {.maxDirectories = 16, .maxValueBytes = 1 << 20};
    return limits;
}

// Lowers a decoder's limits through the base, whatever its format.
inline void limitForFuzzing(Decoder& decoder) {
    decoder.limits = fuzzLimits();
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
