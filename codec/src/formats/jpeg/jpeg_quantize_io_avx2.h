#pragma once

// The inverse transform of quantizeAndInverse in AVX2, which the AVX2 and the AVX-512 forms share
// (jpeg_quantize_io_avx2.cpp, jpeg_quantize_io_avx512.cpp): built for AVX-512, the same code
// gets 32 registers and constants from memory operands instead of spills.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/jpeg/jpeg_quantize_io.h"
#include "formats/jpeg/jpeg_quantize_io_lanes.h"
#include "util/kernel_set.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace codec {

namespace {

// As the SSE2 form's store, eight lanes wide.
[[gnu::always_inline]] PM_TARGET_AVX2 inline void storeRows(I32x8 (&rows)[8][1], uint8_t* out,
                                                            int64_t stride) {
    __m256i v[8];
#pragma GCC unroll 8
    for (int y = 0; y < 8; ++y) v[y] = reinterpret_cast<__m256i>(rows[y][0] >> 4);
    // Within each 128-bit half the packs interleave four rows by four columns; the permute puts
    // each row's eight bytes together.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
#pragma GCC unroll 8
    for (int y = 0; y < 8; y += 4) {
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(v[y], v[y + 1]),
                                                  _mm256_packs_epi32(v[y + 2], v[y + 3]));
        const __m256i rowsInOrder = _mm256_permutevar8x32_epi32(bytes, order);
        const __m128i first = _mm256_castsi256_si128(rowsInOrder);
        const __m128i second = _mm256_extracti128_si256(rowsInOrder, 1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + y * stride), first);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (y + 1) * stride),
                         _mm_unpackhi_epi64(first, first));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (y + 2) * stride), second);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (y + 3) * stride),
                         _mm_unpackhi_epi64(second, second));
    }
}

// Which parts of a dequantised block are 0 (see transform).
struct ZeroParts {
    bool right;
    bool lower;
};

// The dequantised block in 16-bit lanes as the row pass's pairs of inputs: 32-bit lane l of
// p04 holds inputs 0 and 4 (low and high half) of block row kPairRows[l], and so on. Two rows
// per vector, each row's words reordered by one byte shuffle and the pairs gathered by two
// rounds of unpacks, without the widening and the transpose of 32-bit rows.
struct RowPairs {
    __m256i p04, p26, p17, p35;
};
constexpr int kPairRows[8] = {0, 2, 4, 6, 1, 3, 5, 7};

// The dequantised block as RowPairs, and its zero parts; false when a value lies beyond the
// lanes' range. A product is exact in 16 bits when its high half is the low half's sign, and
// within range when its magnitude has no bit from bit 12 up: a value of 4096 or more goes to the
// plain transform (which gives the same samples at 4096 itself).
[[gnu::always_inline]] PM_TARGET_AVX2 inline bool dequantisePairs(const int16_t* table,
                                                                  const int16_t* coefficients,
                                                                  RowPairs& pairs,
                                                                  ZeroParts& zero) {
    static_assert(kJpegInverseSimdLimit == 4096);
    // Within each row: inputs 0, 4, 2, 6, 1, 7, 3, 5.
    const __m256i order = _mm256_setr_epi8(0, 1, 8, 9, 4, 5, 12, 13, 2, 3, 14, 15, 6, 7, 10, 11, 0,
                                           1, 8, 9, 4, 5, 12, 13, 2, 3, 14, 15, 6, 7, 10, 11);
    __m256i rows[4];
    __m256i wrapped = _mm256_setzero_si256();
    __m256i upper = _mm256_setzero_si256();
    __m256i lower = _mm256_setzero_si256();
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const __m256i c =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coefficients + 16 * i));
        const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + 16 * i));
        const __m256i product = _mm256_mullo_epi16(c, q);
        wrapped = _mm256_or_si256(
            wrapped, _mm256_xor_si256(_mm256_mulhi_epi16(c, q), _mm256_srai_epi16(product, 15)));
        __m256i& half = i < 2 ? upper : lower;
        half = _mm256_or_si256(half, _mm256_abs_epi16(product));
        rows[i] = _mm256_shuffle_epi8(product, order);
    }
    const __m256i magnitudes = _mm256_or_si256(upper, lower);
    zero.lower = _mm256_testz_si256(lower, lower);
    zero.right = _mm256_testz_si256(
        magnitudes, _mm256_setr_epi16(0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0, -1, -1, -1, -1));
    const __m256i beyond = _mm256_set1_epi16(static_cast<int16_t>(~(kJpegInverseSimdLimit - 1)));
    if (!_mm256_testz_si256(wrapped, wrapped) || !_mm256_testz_si256(magnitudes, beyond)) {
        return false;
    }
    // rows[i] holds block rows 2i and 2i + 1 (a 128-bit half each) as four pairs.
    const __m256i evenLow = _mm256_unpacklo_epi32(rows[0], rows[1]);  // rows 0, 2 | 1, 3
    const __m256i evenHigh = _mm256_unpackhi_epi32(rows[0], rows[1]);
    const __m256i oddLow = _mm256_unpacklo_epi32(rows[2], rows[3]);  // rows 4, 6 | 5, 7
    const __m256i oddHigh = _mm256_unpackhi_epi32(rows[2], rows[3]);
    pairs.p04 = _mm256_unpacklo_epi64(evenLow, oddLow);
    pairs.p26 = _mm256_unpackhi_epi64(evenLow, oddLow);
    pairs.p17 = _mm256_unpacklo_epi64(evenHigh, oddHigh);
    pairs.p35 = _mm256_unpackhi_epi64(evenHigh, oddHigh);
    return true;
}

// a × low + b × high of each pair, in 32-bit lanes.
[[gnu::always_inline]] PM_TARGET_AVX2 inline I32x8 pairSum(__m256i pairs, int16_t a, int16_t b) {
    const auto factors = static_cast<int32_t>(
        static_cast<uint16_t>(a) | (static_cast<uint32_t>(static_cast<uint16_t>(b)) << 16));
    return reinterpret_cast<I32x8>(_mm256_madd_epi16(pairs, _mm256_set1_epi32(factors)));
}

// The row pass's first stage from the pairs, as passTerms<8, 16, 10, 0> computes it from the
// inputs: each product sum in one multiply-add. With kRightZero, inputs 4 to 7 are 0.
template <bool kRightZero>
[[gnu::always_inline]] PM_TARGET_AVX2 inline PassTerms<I32x8> rowPassTerms(const RowPairs& p) {
    using R = PassRounding<8, 10, 0>;
    PassTerms<I32x8> t;
    const auto inputs1To7 = reinterpret_cast<I32x8>(_mm256_or_si256(
        _mm256_or_si256(p.p17, p.p26),
        _mm256_or_si256(p.p35, kRightZero ? _mm256_setzero_si256()
                                          : _mm256_and_si256(p.p04, _mm256_set1_epi32(-65536)))));
    t.acZero = inputs1To7 == 0;
    const I32x8 dcScaled = pairSum(p.p04, kSqrt2, 0);
    t.dc = (dcScaled + R::dc) >> 10;
    t.a0Plus = (dcScaled + R::a0Plus) >> 8;
    t.a1 = kRightZero ? I32x8{} : (pairSum(p.p04, 0, kSqrt2) + R::round) >> 8;
    t.a2 = (pairSum(p.p26, kS6, kC6) + R::round) >> 8;
    t.a3 = (pairSum(p.p26, kC6, -kS6) + R::round) >> 8;
    t.a4Plus = (pairSum(p.p17, kSqrt1d2, -kSqrt1d2) + R::plusOne) >> 8;
    t.a7Plus = (pairSum(p.p17, kSqrt1d2, kSqrt1d2) + R::plusOne) >> 8;
    t.p3 = pairSum(p.p35, 16, 0);
    t.p5 = kRightZero ? I32x8{} : pairSum(p.p35, 0, 16);
    return t;
}

// Rows first, from the pairs, then columns, into rows[r] = row r (outputs w + kJpegInverseBias).
// kLowerZero: rows 4 to 7 are 0, so the row pass leaves them 0 (a zero row takes the DC value 0),
// the column pass's inputs 4 to 7.
template <bool kRightZero, bool kLowerZero>
[[gnu::always_inline]] PM_TARGET_AVX2 inline void transformPairs(const RowPairs& pairs,
                                                                 I32x8 (&rows)[8][1]) {
    I32x8 x[8];
    passRest(rowPassTerms<kRightZero>(pairs), x);
    // x[i] is column i, a lane per block row in kPairRows' order: transposed, vector l is block
    // row kPairRows[l].
    I32x8 columns[8][1];
    I32x8 byLane[8][1];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) columns[i][0] = x[i];
    transpose(columns, byLane);
#pragma GCC unroll 8
    for (int l = 0; l < 8; ++l) rows[kPairRows[l]][0] = byLane[l][0];
    passEachGroup<12, 1, 14, kJpegInverseBias, kLowerZero>(rows);
}

// Whether coefficients 1 to 63 are all 0, from four loads.
[[gnu::always_inline]] PM_TARGET_AVX2 inline bool dcOnly(const int16_t* coefficients) {
    const auto* c = reinterpret_cast<const __m256i*>(coefficients);
    const __m256i first = _mm256_loadu_si256(c);
    const __m256i rest =
        _mm256_or_si256(_mm256_loadu_si256(c + 1),
                        _mm256_or_si256(_mm256_loadu_si256(c + 2), _mm256_loadu_si256(c + 3)));
    const __m256i notDc =
        _mm256_setr_epi16(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i ac = _mm256_or_si256(_mm256_and_si256(first, notDc), rest);
    return _mm256_testz_si256(ac, ac);
}

// One block: false for a block beyond the lanes' range.
[[gnu::always_inline]] PM_TARGET_AVX2 inline bool inverseAvx2(const int16_t* table,
                                                              const int16_t* coefficients,
                                                              uint8_t* out, int64_t outStride) {
    if (dcOnly(coefficients)) {
        jpegInverseDcOnly(table, coefficients, out, outStride);
        return true;
    }
    RowPairs pairs;
    ZeroParts zero;
    if (!dequantisePairs(table, coefficients, pairs, zero)) return false;
    I32x8 rows[8][1];
    // Most blocks of photographs have their terms in the upper left quarter.
    if (zero.right && zero.lower) {
        transformPairs<true, true>(pairs, rows);
    } else if (zero.lower) {
        transformPairs<false, true>(pairs, rows);
    } else if (zero.right) {
        transformPairs<true, false>(pairs, rows);
    } else {
        transformPairs<false, false>(pairs, rows);
    }
    storeRows(rows, out, outStride);
    return true;
}

// A row of blocks (see quantizeAndInverseRowAvx2): in one loop, the constants stay in registers.
[[gnu::always_inline]] PM_TARGET_AVX2 inline void inverseRowAvx2(const int16_t* table,
                                                                 const int16_t* coefficients,
                                                                 int count, uint8_t* out,
                                                                 int64_t outStride, int32_t* work) {
    for (int c = 0; c < count; ++c) {
        const int16_t* block = coefficients + ptrdiff_t{64} * c;
        uint8_t* samples = out + ptrdiff_t{8} * c;
        if (!inverseAvx2(table, block, samples, outStride)) {
            jpegInverseGeneral(table, block, samples, outStride, work);
        }
    }
}

}  // namespace

}  // namespace codec

#endif
