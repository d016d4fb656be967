#pragma once

// The row pass of the forward DCT in AVX2, which the AVX2 and the AVX-512 forms share
// (jpeg_encoder_dct_avx2.cpp, jpeg_encoder_dct_avx512.cpp).

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>

// The vectors below never cross a non-inlined call, so their ABI does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace codec {

namespace {

// Lanes 4h to 4h + 3 of eight 16-bit lanes, widened to 32 bits.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline __m128i wideHalf(__m128i v, int h) {
    return _mm_cvtepi16_epi32(h == 0 ? v : _mm_srli_si128(v, 8));
}

[[gnu::always_inline]] __attribute__((target("avx2"))) inline __m256d doubleHalf(__m128i v, int h) {
    return _mm256_cvtepi32_pd(wideHalf(v, h));
}

// The row transforms of a block of samples, for eight rows at once. Every value before the
// first product is a sum of integer samples, exact in double precision and within 16 bits, so
// those sums are made on 16-bit lanes and only the terms that meet a product are taken into
// double precision; the results are those of dct8 in double precision. Gives the results
// transposed back for the column transforms, in halves: left[r] holds row r's results 0 to 3,
// right[r] its results 4 to 7.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline void rowTransformsAvx2(
    const int8_t* samples, size_t stride, __m128 (&left)[8], __m128 (&right)[8]) {
    __m128i r[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        r[i] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + i * stride));
    }
    // Byte transpose: e[k] holds column 2k (rows 0 to 7) in its low 8 bytes, 2k + 1 above.
    const __m128i a0 = _mm_unpacklo_epi8(r[0], r[1]), a1 = _mm_unpacklo_epi8(r[2], r[3]);
    const __m128i a2 = _mm_unpacklo_epi8(r[4], r[5]), a3 = _mm_unpacklo_epi8(r[6], r[7]);
    const __m128i b0 = _mm_unpacklo_epi16(a0, a1), b1 = _mm_unpackhi_epi16(a0, a1);
    const __m128i b2 = _mm_unpacklo_epi16(a2, a3), b3 = _mm_unpackhi_epi16(a2, a3);
    const __m128i e[4] = {_mm_unpacklo_epi32(b0, b2), _mm_unpackhi_epi32(b0, b2),
                          _mm_unpacklo_epi32(b1, b3), _mm_unpackhi_epi32(b1, b3)};
    // x[c]: column c as 16-bit lanes, lane j for row j.
    __m128i x[8];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        x[2 * k] = _mm_cvtepi8_epi16(e[k]);
        x[2 * k + 1] = _mm_cvtepi8_epi16(_mm_srli_si128(e[k], 8));
    }
    const __m128i t0 = _mm_add_epi16(x[0], x[7]), t7 = _mm_sub_epi16(x[0], x[7]);
    const __m128i t1 = _mm_add_epi16(x[1], x[6]), t6 = _mm_sub_epi16(x[1], x[6]);
    const __m128i t2 = _mm_add_epi16(x[2], x[5]), t5 = _mm_sub_epi16(x[2], x[5]);
    const __m128i t3 = _mm_add_epi16(x[3], x[4]), t4 = _mm_sub_epi16(x[3], x[4]);
    const __m128i t10 = _mm_add_epi16(t0, t3), t13 = _mm_sub_epi16(t0, t3);
    const __m128i t11 = _mm_add_epi16(t1, t2), t12 = _mm_sub_epi16(t1, t2);
    const __m128i d0 = _mm_add_epi16(t10, t11), d4 = _mm_sub_epi16(t10, t11);
    const __m128i s = _mm_add_epi16(t12, t13);
    const __m128i p = _mm_add_epi16(t4, t5), q = _mm_add_epi16(t5, t6), w = _mm_add_epi16(t6, t7);
    const __m128i pw = _mm_sub_epi16(p, w);
    // o[i][h]: result i of rows 4h to 4h + 3.
    __m128 o[8][2];
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
        const __m256d dt13 = doubleHalf(t13, h), dt7 = doubleHalf(t7, h);
        const __m256d z1 = doubleHalf(s, h) * 0.707106781;
        const __m256d z5 = doubleHalf(pw, h) * 0.382683433;
        const __m256d z2 = 0.5411961 * doubleHalf(p, h) + z5;
        const __m256d z4 = 1.306562965 * doubleHalf(w, h) + z5;
        const __m256d z3 = doubleHalf(q, h) * 0.707106781;
        const __m256d z11 = dt7 + z3, z13 = dt7 - z3;
        o[0][h] = _mm_cvtepi32_ps(wideHalf(d0, h));
        o[4][h] = _mm_cvtepi32_ps(wideHalf(d4, h));
        o[2][h] = _mm256_cvtpd_ps(dt13 + z1);
        o[6][h] = _mm256_cvtpd_ps(dt13 - z1);
        o[5][h] = _mm256_cvtpd_ps(z13 + z2);
        o[3][h] = _mm256_cvtpd_ps(z13 - z2);
        o[1][h] = _mm256_cvtpd_ps(z11 + z4);
        o[7][h] = _mm256_cvtpd_ps(z11 - z4);
    }
    // Four 4 x 4 transposes: results 4c to 4c + 3 of rows 4h to 4h + 3.
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
#pragma GCC unroll 2
        for (int c = 0; c < 2; ++c) {
            __m128 v0 = o[4 * c][h], v1 = o[4 * c + 1][h], v2 = o[4 * c + 2][h],
                   v3 = o[4 * c + 3][h];
            _MM_TRANSPOSE4_PS(v0, v1, v2, v3);
            __m128(&half)[8] = c == 0 ? left : right;
            half[4 * h] = v0;
            half[4 * h + 1] = v1;
            half[4 * h + 2] = v2;
            half[4 * h + 3] = v3;
        }
    }
}

}  // namespace

}  // namespace codec

#endif
