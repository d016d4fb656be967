/*
 * Counts 0xFF bytes 64 at a time with AVX2 and leaves the last 0 to 63 bytes to the plain counter.
 */
#include <bit>

#include "formats/jpeg/jpeg_encoder_stuffing.h"
#include "util/kernel_set.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace codec {

PM_TARGET_AVX2 size_t countJpegStuffingAvx2(const uint8_t* bytes, size_t length) {
    const __m256i ff = _mm256_set1_epi8(static_cast<char>(0xFF));
    size_t count = 0;
    size_t i = 0;
    for (; i + 64 <= length; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + 32));
        // Each movemask result is a signed int. Without the cast to uint32_t, a match in byte 31
        // would sign-extend into the upper half and be counted as 32 extra matches.
        const uint64_t mask =
            static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, ff))) |
            static_cast<uint64_t>(
                static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, ff))))
                << 32;
        count += static_cast<size_t>(std::popcount(mask));
    }
    return count + countJpegStuffingPlain(bytes + i, length - i);
}

}  // namespace codec

#endif
