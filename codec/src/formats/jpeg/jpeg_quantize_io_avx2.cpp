#include <cstring>

#include "formats/jpeg/jpeg_quantize_io.h"
#include "formats/jpeg/jpeg_quantize_io_lanes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace codec {

namespace {

// As the SSE2 form's lane test and store, eight lanes wide.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline bool anyLane(I32x8 v) {
    return !_mm256_testz_si256(reinterpret_cast<__m256i>(v), reinterpret_cast<__m256i>(v));
}

[[gnu::always_inline]] __attribute__((target("avx2"))) inline void storeRows(I32x8 (&rows)[8][1],
                                                                             uint8_t* out,
                                                                             int64_t stride) {
    __m256i v[8];
#pragma GCC unroll 8
    for (int y = 0; y < 8; ++y) v[y] = reinterpret_cast<__m256i>(128 + ((rows[y][0] + 8) >> 4));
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

}  // namespace

__attribute__((target("avx2"))) bool quantizeAndInverseAvx2(const int16_t* table,
                                                            const int16_t* coefficients,
                                                            uint8_t* out, int64_t outStride) {
    I32x8 rows[8][1];
    I32x8 outside;
    dequantise<Lanes8>(table, coefficients, rows, outside);
    if (anyLane(outside)) return false;
    transform<Lanes8>(rows);
    storeRows(rows, out, outStride);
    return true;
}

}  // namespace codec

#endif
