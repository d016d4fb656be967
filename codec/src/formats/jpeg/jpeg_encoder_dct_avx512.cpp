#include "formats/jpeg/jpeg_encoder_dct.h"
#include "formats/jpeg/jpeg_encoder_dct_lanes.h"
#include "formats/jpeg/jpeg_encoder_dct_rows_avx2.h"
#include "formats/jpeg/jpeg_encoder_step_lanes.h"
#include "formats/jpeg/jpeg_encoder_tables.h"
#include "util/avx512_intrinsics.h"
#include "util/kernel_set.h"

#if defined(__x86_64__)

namespace codec {

namespace {

// The zigzag order on 32-bit lanes: output vector j (zigzag positions 16j to 16j + 15) takes
// lane e from natural position n = kZigzagToNatural[16j + e], found by two two-source
// permutes, one over natural positions 0 to 31 and one over 32 to 63 (index n mod 32), and
// the mask bit that picks the second (n >= 32).
struct ZigzagPermutes {
    alignas(64) int32_t index[4][16];
    uint16_t upper[4];
};

constexpr ZigzagPermutes makeZigzagPermutes() {
    ZigzagPermutes z{};
    for (int j = 0; j < 4; ++j) {
        z.upper[j] = 0;
        for (int e = 0; e < 16; ++e) {
            const int n = kZigzagToNatural[16 * j + e];
            z.index[j][e] = n % 32;
            if (n >= 32) z.upper[j] = static_cast<uint16_t>(z.upper[j] | 1u << e);
        }
    }
    return z;
}

constexpr ZigzagPermutes kZigzagPermutes = makeZigzagPermutes();

// The zigzag order on 16-bit lanes: output vector j (zigzag positions 32j to 32j + 31) takes
// lane e from natural position kZigzagToNatural[32j + e] of a two-source permute over
// positions 0 to 31 and 32 to 63.
struct ZigzagPermutes16 {
    alignas(64) uint16_t index[2][32];
};

constexpr ZigzagPermutes16 makeZigzagPermutes16() {
    ZigzagPermutes16 z{};
    for (int k = 0; k < 64; ++k) z.index[k / 32][k % 32] = kZigzagToNatural[k];
    return z;
}

constexpr ZigzagPermutes16 kZigzagPermutes16 = makeZigzagPermutes16();

const JpegStepUnits kNaturalUnits = makeJpegStepUnits(true);

// The row pass of rowTransformsAvx2 and the column pass on eight columns at once: d[i] holds
// row i of the transform in double precision (lane c for column c), before the rounding to
// single precision that storing it makes.
[[gnu::always_inline]] PM_TARGET_AVX512_COMPRESS inline void transformAvx512(const int8_t* samples,
                                                                             size_t stride,
                                                                             __m512d (&d)[8]) {
    __m128 left[8], right[8];
    rowTransformsAvx2(samples, stride, left, right);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        d[i] = _mm512_cvtps_pd(_mm256_insertf128_ps(_mm256_castps128_ps256(left[i]), right[i], 1));
    }
    dct8(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
}

// jpegStepLanesFastAvx2 on sixteen lanes with mask registers: the same operations on every lane,
// the exact lanes (unit 4) given by `exactUnits`; the lanes that escape are added to `bad`.
[[gnu::always_inline]] PM_TARGET_AVX512_COMPRESS inline __m512i jpegStepLanesAvx512(
    __m512 c, const float* inverse, const uint32_t* exactUnits, __mmask16& bad) {
    const __m512 zero = _mm512_setzero_ps();
    const __m512 signedG = _mm512_mul_ps(c, _mm512_loadu_ps(inverse));
    const __m512 g = _mm512_abs_ps(signedG);
    const __m512 nearest = _mm512_roundscale_ps(g, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m512 distance = _mm512_abs_ps(_mm512_sub_ps(g, nearest));
    const __mmask16 onInteger =
        _mm512_cmp_ps_mask(distance, zero, _CMP_EQ_OQ) &
        _mm512_test_epi32_mask(_mm512_loadu_si512(exactUnits), _mm512_loadu_si512(exactUnits));
    const __mmask16 near =
        _mm512_cmp_ps_mask(g, zero, _CMP_GT_OQ) &
        _mm512_cmp_ps_mask(distance, _mm512_mul_ps(nearest, _mm512_set1_ps(kJpegStepMargin)),
                           _CMP_LE_OQ);
    bad |=
        (near & ~onInteger) | _mm512_cmp_ps_mask(g, _mm512_set1_ps(kJpegMaxStepUnits), _CMP_GT_OQ);
    const __m512 floor = _mm512_roundscale_ps(signedG, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512 ceil = _mm512_roundscale_ps(signedG, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
    return _mm512_cvttps_epi32(_mm512_add_ps(floor, ceil));
}

}  // namespace

// transformQuantizeAvx2 with the column pass on eight columns at once: the same operations on
// every double lane, rounded to single precision as the transform stores them, then multiplied
// by the divisors and rounded half away from zero; the zigzag order by permutes.
PM_TARGET_AVX512_COMPRESS uint64_t transformQuantizeAvx512(const int8_t* samples, size_t stride,
                                                           const double* naturalDivisors,
                                                           int32_t* zigzag) {
    __m512d d[8];
    transformAvx512(samples, stride, d);
    const __m512i sign = _mm512_set1_epi64(INT64_MIN);
    const __m512i half = _mm512_castpd_si512(_mm512_set1_pd(0.5));
    // natural[p]: natural positions 16p to 16p + 15.
    __m512i natural[4];
#pragma GCC unroll 4
    for (int p = 0; p < 4; ++p) {
        __m256i q[2];
#pragma GCC unroll 2
        for (int r = 0; r < 2; ++r) {
            const int i = 2 * p + r;
            const __m512d stored = _mm512_cvtps_pd(_mm512_cvtpd_ps(d[i]));
            const __m512d v = _mm512_mul_pd(stored, _mm512_loadu_pd(naturalDivisors + i * 8));
            const __m512d signedHalf = _mm512_castsi512_pd(
                _mm512_or_si512(_mm512_and_si512(_mm512_castpd_si512(v), sign), half));
            q[r] = _mm512_cvttpd_epi32(_mm512_add_pd(v, signedHalf));
        }
        natural[p] = _mm512_inserti64x4(_mm512_castsi256_si512(q[0]), q[1], 1);
    }
    uint64_t nonZero = 0;
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        const __m512i index = _mm512_load_si512(kZigzagPermutes.index[j]);
        const __m512i low = _mm512_permutex2var_epi32(natural[0], index, natural[1]);
        const __m512i high = _mm512_permutex2var_epi32(natural[2], index, natural[3]);
        const __m512i out = _mm512_mask_mov_epi32(low, kZigzagPermutes.upper[j], high);
        _mm512_storeu_si512(zigzag + 16 * j, out);
        nonZero |= static_cast<uint64_t>(_mm512_test_epi32_mask(out, out)) << (16 * j);
    }
    return nonZero & ~uint64_t{1};
}

// transformToStepsAvx2 with the column pass on eight columns at once and the zigzag order of
// the 16-bit steps by two permutes. A block that escapes (rare) is done again by the two
// passes, which keep the escapes' floats.
PM_TARGET_AVX512_COMPRESS bool transformToStepsAvx512(const int8_t* samples, size_t stride,
                                                      int16_t* steps, uint32_t firstIndex,
                                                      std::vector<JpegStepEscape>& escapes) {
    __m512d d[8];
    transformAvx512(samples, stride, d);
    // quarter[p]: the steps of natural positions 16p to 16p + 15, on sixteen lanes at once.
    __m256i quarter[4];
    __mmask16 bad = 0;
#pragma GCC unroll 4
    for (int p = 0; p < 4; ++p) {
        const int at = 16 * p;
        const __m512 m = _mm512_castpd_ps(
            _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(_mm512_cvtpd_ps(d[2 * p]))),
                               _mm256_castps_pd(_mm512_cvtpd_ps(d[2 * p + 1])), 1));
        quarter[p] = _mm512_cvtepi32_epi16(jpegStepLanesAvx512(
            m, kNaturalUnits.inverse.data() + at, kNaturalUnits.exact.data() + at, bad));
    }
    if (bad != 0) [[unlikely]] {
        alignas(32) float coefficients[64];
        forwardDctAvx2(samples, stride, coefficients);
        return toJpegSteps(coefficients, steps, firstIndex, escapes);
    }
    const __m512i low = _mm512_inserti64x4(_mm512_castsi256_si512(quarter[0]), quarter[1], 1);
    const __m512i high = _mm512_inserti64x4(_mm512_castsi256_si512(quarter[2]), quarter[3], 1);
#pragma GCC unroll 2
    for (int j = 0; j < 2; ++j) {
        const __m512i index = _mm512_load_si512(kZigzagPermutes16.index[j]);
        _mm512_storeu_si512(steps + 32 * j, _mm512_permutex2var_epi16(low, index, high));
    }
    return false;
}

}  // namespace codec

#endif
