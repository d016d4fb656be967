#include "formats/exr/exr_unpredict.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace codec {

namespace {

// A running sum of the bytes minus 128, modulo 256 like the plain loop: the sum of 16 bytes
// within the register in four shifted adds, plus the last sum of the bytes before them (128 at
// the start, so that t[0] stays as it is).
size_t unpredict(uint8_t* t, size_t n) {
    __m128i carry = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        auto* p = reinterpret_cast<__m128i*>(t + i);
        __m128i x = _mm_sub_epi8(_mm_loadu_si128(p), bias);
        x = _mm_add_epi8(x, _mm_slli_si128(x, 1));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 2));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
        x = _mm_add_epi8(x, carry);
        _mm_storeu_si128(p, x);
        // Byte 15 into every lane.
        carry = _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_unpackhi_epi8(x, x), 0xFF), 0xFF);
    }
    return i;
}

size_t interleave(const uint8_t* first, const uint8_t* second, uint8_t* out, size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(a, b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi8(a, b));
    }
    return i;
}

}  // namespace

void exrUnpredictAndInterleaveSse2(uint8_t* t, size_t n, uint8_t* out) {
    exrUnpredictFrom(t, unpredict(t, n), n);
    const size_t h = (n + 1) / 2;
    exrInterleaveFrom(t, interleave(t, t + h, out, n - h), n, out);
}

}  // namespace codec

#endif
