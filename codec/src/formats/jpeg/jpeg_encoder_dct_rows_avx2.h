#pragma once

// The row pass of the forward DCT in AVX2, which the AVX2 and the AVX-512 forms share
// (jpeg_encoder_dct_avx2.cpp, jpeg_encoder_dct_avx512.cpp).

#include <cstddef>
#include <cstdint>

#include "util/kernel_set.h"

#if defined(__x86_64__)
#include <immintrin.h>

// The vectors below never cross a non-inlined call, so their ABI does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace codec {

namespace {

// Two vectors of doubles that the 8-point transform works on side by side, so that their
// independent operations come interleaved. (Plain vector operators, which take the instructions
// of the function they are inlined into.)
struct DoublePair {
    __m256d v[2];
};
[[gnu::always_inline]] inline DoublePair operator+(const DoublePair& a, const DoublePair& b) {
    return {{a.v[0] + b.v[0], a.v[1] + b.v[1]}};
}
[[gnu::always_inline]] inline DoublePair operator-(const DoublePair& a, const DoublePair& b) {
    return {{a.v[0] - b.v[0], a.v[1] - b.v[1]}};
}
[[gnu::always_inline]] inline DoublePair operator*(const DoublePair& a, double c) {
    return {{a.v[0] * c, a.v[1] * c}};
}
[[gnu::always_inline]] inline DoublePair operator*(double c, const DoublePair& a) {
    return {{c * a.v[0], c * a.v[1]}};
}

// cvtps_pd(cvtpd_ps(d)) by integer operations on the bits: the significand rounded to 24 bits,
// half to even (a carry out of it goes into the exponent as it should). Exact for 0 and values
// within the normal range of floats; the transform's values are far above its least, and one
// below it would be quantised to 0 either way. Conversions are the busiest pipes' load here.
[[gnu::always_inline]] PM_TARGET_AVX2 inline __m256d roundToFloatAvx2(__m256d d) {
    const __m256i bits = _mm256_castpd_si256(d);
    const __m256i odd = _mm256_and_si256(_mm256_srli_epi64(bits, 29), _mm256_set1_epi64x(1));
    const __m256i up =
        _mm256_add_epi64(_mm256_add_epi64(bits, _mm256_set1_epi64x(0x0FFFFFFF)), odd);
    return _mm256_castsi256_pd(_mm256_and_si256(up, _mm256_set1_epi64x(~int64_t{0x1FFFFFFF})));
}

// Lanes 4h to 4h + 3 of eight 16-bit lanes, widened to 32 bits.
[[gnu::always_inline]] PM_TARGET_AVX2 inline __m128i wideHalf(__m128i v, int h) {
    return _mm_cvtepi16_epi32(h == 0 ? v : _mm_srli_si128(v, 8));
}

[[gnu::always_inline]] PM_TARGET_AVX2 inline __m256d doubleHalf(__m128i v, int h) {
    return _mm256_cvtepi32_pd(wideHalf(v, h));
}

// The row transforms of a block of samples, for eight rows at once. Every value before the
// first product is a sum of integer samples, exact in double precision and within 16 bits, so
// those sums are made on 16-bit lanes and only the terms that meet a product are taken into
// double precision; the results are those of dct8 in double precision, before they are stored
// in single precision. Results 0 and 4 are integers: ints0and4[0] and [1] hold them, 16 bits a
// row; o[i][h] holds result i of rows 4h to 4h + 3 for the others.
struct RowResultsAvx2 {
    __m128i ints0and4[2];
    __m256d o[8][2];
};

[[gnu::always_inline]] PM_TARGET_AVX2 inline void rowResultsAvx2(const int8_t* samples,
                                                                 size_t stride,
                                                                 RowResultsAvx2& out) {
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
    out.ints0and4[0] = d0;
    out.ints0and4[1] = d4;
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
        const __m256d dt13 = doubleHalf(t13, h), dt7 = doubleHalf(t7, h);
        const __m256d z1 = doubleHalf(s, h) * 0.707106781;
        const __m256d z5 = doubleHalf(pw, h) * 0.382683433;
        const __m256d z2 = 0.5411961 * doubleHalf(p, h) + z5;
        const __m256d z4 = 1.306562965 * doubleHalf(w, h) + z5;
        const __m256d z3 = doubleHalf(q, h) * 0.707106781;
        const __m256d z11 = dt7 + z3, z13 = dt7 - z3;
        out.o[2][h] = dt13 + z1;
        out.o[6][h] = dt13 - z1;
        out.o[5][h] = z13 + z2;
        out.o[3][h] = z13 - z2;
        out.o[1][h] = z11 + z4;
        out.o[7][h] = z11 - z4;
    }
}

// The row transforms stored in single precision and transposed back for the column
// transforms, in halves: left[r] holds row r's results 0 to 3, right[r] its results 4 to 7.
[[gnu::always_inline]] PM_TARGET_AVX2 inline void rowTransformsAvx2(const int8_t* samples,
                                                                    size_t stride,
                                                                    __m128 (&left)[8],
                                                                    __m128 (&right)[8]) {
    RowResultsAvx2 rows;
    rowResultsAvx2(samples, stride, rows);
    // o[i][h]: result i of rows 4h to 4h + 3.
    __m128 o[8][2];
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
        o[0][h] = _mm_cvtepi32_ps(wideHalf(rows.ints0and4[0], h));
        o[4][h] = _mm_cvtepi32_ps(wideHalf(rows.ints0and4[1], h));
#pragma GCC unroll 8
        for (int i = 1; i < 8; ++i) {
            if (i != 4) o[i][h] = _mm256_cvtpd_ps(rows.o[i][h]);
        }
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

// The row transforms as rowTransformsAvx2 gives them, kept in double precision for the column
// transforms: d[r].v[c] holds row r's results 4c to 4c + 3, rounded to single precision.
[[gnu::always_inline]] PM_TARGET_AVX2 inline void rowTransformsDoubleAvx2(const int8_t* samples,
                                                                          size_t stride,
                                                                          DoublePair (&d)[8]) {
    RowResultsAvx2 rows;
    rowResultsAvx2(samples, stride, rows);
    __m256d o[8][2];
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
        o[0][h] = doubleHalf(rows.ints0and4[0], h);
        o[4][h] = doubleHalf(rows.ints0and4[1], h);
#pragma GCC unroll 8
        for (int i = 1; i < 8; ++i) {
            if (i != 4) o[i][h] = roundToFloatAvx2(rows.o[i][h]);
        }
    }
    // Four 4 x 4 transposes: results 4c to 4c + 3 of rows 4h to 4h + 3.
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
#pragma GCC unroll 2
        for (int c = 0; c < 2; ++c) {
            const __m256d t0 = _mm256_unpacklo_pd(o[4 * c][h], o[4 * c + 1][h]);
            const __m256d t1 = _mm256_unpackhi_pd(o[4 * c][h], o[4 * c + 1][h]);
            const __m256d t2 = _mm256_unpacklo_pd(o[4 * c + 2][h], o[4 * c + 3][h]);
            const __m256d t3 = _mm256_unpackhi_pd(o[4 * c + 2][h], o[4 * c + 3][h]);
            d[4 * h].v[c] = _mm256_permute2f128_pd(t0, t2, 0x20);
            d[4 * h + 1].v[c] = _mm256_permute2f128_pd(t1, t3, 0x20);
            d[4 * h + 2].v[c] = _mm256_permute2f128_pd(t0, t2, 0x31);
            d[4 * h + 3].v[c] = _mm256_permute2f128_pd(t1, t3, 0x31);
        }
    }
}

}  // namespace

}  // namespace codec

#endif
