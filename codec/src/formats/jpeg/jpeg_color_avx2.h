#pragma once

// The YCbCr rows 32 pixels at a time, which the AVX2 and the AVX-512 forms share
// (jpeg_color_avx2.cpp, jpeg_color_avx512.cpp): the arithmetic of jpeg_color_lanes.h in 16-bit
// lanes, clamped by the saturating pack. Chroma at half width has its terms computed once per
// sample and then doubled. Each form brings its own interleave of the packed channels.

#include <cstdint>

#include "util/kernel_set.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace codec {

namespace {

// The chroma terms that are added to luma: red, green and blue, in 16-bit lanes.
struct ChromaTerms {
    __m256i r, g, b;
};

[[gnu::always_inline]] PM_TARGET_AVX2 inline ChromaTerms chromaTerms(__m256i cb, __m256i cr) {
    const __m256i bias = _mm256_set1_epi16(128);
    const __m256i db = _mm256_sub_epi16(cb, bias);
    const __m256i dr = _mm256_sub_epi16(cr, bias);
    const __m256i r =
        _mm256_add_epi16(dr, _mm256_srai_epi16(_mm256_mullo_epi16(dr, _mm256_set1_epi16(103)), 8));
    const __m256i g = _mm256_sub_epi16(
        _mm256_srai_epi16(_mm256_sub_epi16(_mm256_mullo_epi16(dr, _mm256_set1_epi16(73)),
                                           _mm256_mullo_epi16(db, _mm256_set1_epi16(88))),
                          8),
        dr);
    const __m256i b =
        _mm256_add_epi16(db, _mm256_srai_epi16(_mm256_mullo_epi16(db, _mm256_set1_epi16(198)), 8));
    return {r, g, b};
}

// 16 bytes widened to 16-bit lanes.
[[gnu::always_inline]] PM_TARGET_AVX2 inline __m256i widen(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The terms of 32 pixels: pixels 0..15 (low) and 16..31 (high).
struct PixelTerms {
    ChromaTerms low, high;
};

// Chroma at full width: cb[0..31], cr[0..31].
[[gnu::always_inline]] PM_TARGET_AVX2 inline PixelTerms fullTerms(const uint8_t* cb,
                                                                  const uint8_t* cr) {
    return {chromaTerms(widen(cb), widen(cr)), chromaTerms(widen(cb + 16), widen(cr + 16))};
}

// Chroma at half width: 16 samples of each serve 32 pixels. The quadword order 0, 2, 1, 3 puts
// samples 0..3 and 4..7 into the low halves of the two 128-bit lanes, so that unpacking each term
// with itself gives pixels 0..15, and 8..15 into the high halves for pixels 16..31.
[[gnu::always_inline]] PM_TARGET_AVX2 inline PixelTerms halfTerms(const uint8_t* cb,
                                                                  const uint8_t* cr) {
    const ChromaTerms t = chromaTerms(_mm256_permute4x64_epi64(widen(cb), 0xd8),
                                      _mm256_permute4x64_epi64(widen(cr), 0xd8));
    return {{_mm256_unpacklo_epi16(t.r, t.r), _mm256_unpacklo_epi16(t.g, t.g),
             _mm256_unpacklo_epi16(t.b, t.b)},
            {_mm256_unpackhi_epi16(t.r, t.r), _mm256_unpackhi_epi16(t.g, t.g),
             _mm256_unpackhi_epi16(t.b, t.b)}};
}

// The red, green and blue bytes of pixels y[0..31] clamped by the saturating pack, which puts
// pixels 0..7 and 16..23 into the low 128-bit lane and 8..15 and 24..31 into the high one.
struct PackedChannels {
    __m256i r, g, b;
};

[[gnu::always_inline]] PM_TARGET_AVX2 inline PackedChannels packChannels(const uint8_t* y,
                                                                         const PixelTerms& t) {
    const __m256i y0 = widen(y);
    const __m256i y1 = widen(y + 16);
    return {_mm256_packus_epi16(_mm256_add_epi16(y0, t.low.r), _mm256_add_epi16(y1, t.high.r)),
            _mm256_packus_epi16(_mm256_add_epi16(y0, t.low.g), _mm256_add_epi16(y1, t.high.g)),
            _mm256_packus_epi16(_mm256_add_epi16(y0, t.low.b), _mm256_add_epi16(y1, t.high.b))};
}

}  // namespace

}  // namespace codec

#endif
