#include <cstring>

#include "formats/jpeg/jpeg_quantize_io.h"
#include "formats/jpeg/jpeg_quantize_io_lanes.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace codec {

namespace {

// Whether any lane is not 0, and the store of the final rows: (w + kJpegInverseBias) >> 4 clamped
// to 0..255, which the saturating packs give (a value beyond 16 bits saturates to the same end).
// The generic vectors would do both a lane at a time.
[[gnu::always_inline]] inline bool anyLane(I32x4 v) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(reinterpret_cast<__m128i>(v), _mm_setzero_si128())) !=
           0xFFFF;
}

[[gnu::always_inline]] inline void storeRows(I32x4 (&rows)[8][2], uint8_t* out, int64_t stride) {
#pragma GCC unroll 8
    for (int y = 0; y < 8; ++y) {
        const __m128i lo = reinterpret_cast<__m128i>(rows[y][0] >> 4);
        const __m128i hi = reinterpret_cast<__m128i>(rows[y][1] >> 4);
        const __m128i words = _mm_packs_epi32(lo, hi);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + y * stride),
                         _mm_packus_epi16(words, words));
    }
}

}  // namespace

bool quantizeAndInverseSse2(const int16_t* table, const int16_t* coefficients, uint8_t* out,
                            int64_t outStride) {
    I32x4 rows[8][2];
    I32x4 outside;
    dequantise<Lanes4>(table, coefficients, rows, outside);
    if (anyLane(outside)) return false;
    transform<Lanes4>(rows);
    storeRows(rows, out, outStride);
    return true;
}

}  // namespace codec

#endif
