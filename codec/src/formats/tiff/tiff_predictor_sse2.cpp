#include "formats/tiff/tiff_predictor.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codec {

#if defined(__SSE2__)

namespace {

// Five pixels of 3 bytes a step, in 16-byte moves 15 bytes apart. The 16th byte of a step comes
// out as its final value too; the next step's bytes are loaded before this one is stored, so
// that no load reads a store it only partly overlaps.
int64_t accumulate3(uint8_t* row, int64_t bytes) {
    if (bytes < 3 + 31) return 3;
    const __m128i lowPixel = _mm_cvtsi32_si128(0x00FFFFFF);
    // The pixel in bytes 0 to 2 repeated over the register.
    const auto repeat = [](__m128i v) {
        v = _mm_or_si128(v, _mm_slli_si128(v, 3));
        v = _mm_or_si128(v, _mm_slli_si128(v, 6));
        return _mm_or_si128(v, _mm_slli_si128(v, 12));
    };
    int32_t first;
    std::memcpy(&first, row, 4);
    __m128i carry = repeat(_mm_and_si128(_mm_cvtsi32_si128(first), lowPixel));
    int64_t p = 3;
    __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + p));
    for (; p + 31 <= bytes; p += 15) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + p + 15));
        __m128i x = _mm_add_epi8(raw, _mm_slli_si128(raw, 3));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 6));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 12));
        x = _mm_add_epi8(x, carry);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + p), x);
        carry = repeat(_mm_and_si128(_mm_srli_si128(x, 12), lowPixel));
        raw = next;
    }
    // Bytes up to p are final: the last store reached one past its five pixels.
    return p + 1;
}

// Four pixels of 4 bytes a step.
int64_t accumulate4(uint8_t* row, int64_t bytes) {
    if (bytes < 4 + 16) return 4;
    int32_t first;
    std::memcpy(&first, row, 4);
    __m128i carry = _mm_set1_epi32(first);
    int64_t p = 4;
    for (; p + 16 <= bytes; p += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + p));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
        x = _mm_add_epi8(x, carry);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + p), x);
        carry = _mm_shuffle_epi32(x, 0xFF);
    }
    return p;
}

}  // namespace

void accumulateBytesSse2(uint8_t* row, int64_t samples, int stride) {
    if ((stride != 3 && stride != 4) || samples < stride) {
        return accumulateBytesFrom(row, stride, samples, stride);
    }
    // Several pixels a vector step, then the rest of the row as the plain form does it.
    const int64_t done = stride == 3 ? accumulate3(row, samples) : accumulate4(row, samples);
    accumulateBytesFrom(row, done, samples, stride);
}

#endif

}  // namespace codec
