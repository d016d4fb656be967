#pragma once

// The inverse transform of quantizeAndInverse in AVX2, which the AVX2 and the AVX-512 forms share
// (jpeg_quantize_io_avx2.cpp, jpeg_quantize_io_avx512.cpp): built for AVX-512, the same code
// gets 32 registers and constants from memory operands instead of spills.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/jpeg/jpeg_quantize_io.h"
#include "formats/jpeg/jpeg_quantize_io_lanes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace codec {

namespace {

// As the SSE2 form's store, eight lanes wide.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline void storeRows(I32x8 (&rows)[8][1],
                                                                             uint8_t* out,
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

// The dequantised block as rows[r] = row r in 32-bit lanes, and its zero parts; false when a
// value lies beyond the lanes' range. Each row widened by one load-and-extend (the generic
// vectors take four instructions for it), and the range tested on the magnitudes' bits: a value
// of 4096 or more sets bit 12 or above, so that block goes to the plain transform (which gives
// the same samples at 4096 itself).
[[gnu::always_inline]] __attribute__((target("avx2"))) inline bool dequantiseRows(
    const int16_t* table, const int16_t* coefficients, I32x8 (&rows)[8][1], ZeroParts& zero) {
    static_assert(kJpegInverseSimdLimit == 4096);
    __m256i upper = _mm256_setzero_si256();
    __m256i lower = _mm256_setzero_si256();
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) {
        const __m256i c = _mm256_cvtepi16_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + 8 * r)));
        const __m256i q =
            _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 8 * r)));
        const __m256i x = _mm256_mullo_epi32(c, q);  // 16 x 16 bits: exact in 32
        __m256i& half = r < 4 ? upper : lower;
        half = _mm256_or_si256(half, _mm256_abs_epi32(x));
        rows[r][0] = reinterpret_cast<I32x8>(x);
    }
    const __m256i magnitudes = _mm256_or_si256(upper, lower);
    zero.lower = _mm256_testz_si256(lower, lower);
    zero.right = _mm256_testz_si256(magnitudes, _mm256_setr_epi32(0, 0, 0, 0, -1, -1, -1, -1));
    const __m256i beyond = _mm256_set1_epi32(~(kJpegInverseSimdLimit - 1));
    return _mm256_testz_si256(magnitudes, beyond);
}

// Whether coefficients 1 to 63 are all 0, from four loads.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline bool dcOnly(
    const int16_t* coefficients) {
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
[[gnu::always_inline]] __attribute__((target("avx2"))) inline bool inverseAvx2(
    const int16_t* table, const int16_t* coefficients, uint8_t* out, int64_t outStride) {
    if (dcOnly(coefficients)) {
        jpegInverseDcOnly(table, coefficients, out, outStride);
        return true;
    }
    I32x8 rows[8][1];
    ZeroParts zero;
    if (!dequantiseRows(table, coefficients, rows, zero)) return false;
    // Most blocks of photographs have their terms in the upper left quarter.
    if (zero.right && zero.lower) {
        transform<Lanes8, true, true>(rows);
    } else if (zero.lower) {
        transform<Lanes8, false, true>(rows);
    } else if (zero.right) {
        transform<Lanes8, true, false>(rows);
    } else {
        transform<Lanes8>(rows);
    }
    storeRows(rows, out, outStride);
    return true;
}

// A row of blocks (see quantizeAndInverseRowAvx2): in one loop, the constants stay in registers.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline void inverseRowAvx2(
    const int16_t* table, const int16_t* coefficients, int count, uint8_t* out, int64_t outStride,
    int32_t* work) {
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
