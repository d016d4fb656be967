#include "formats/jpeg/jpeg_encoder_dct.h"
#include "formats/jpeg/jpeg_encoder_dct_lanes.h"
#include "formats/jpeg/jpeg_encoder_dct_rows_avx2.h"
#include "formats/jpeg/jpeg_encoder_step_lanes.h"
#include "formats/jpeg/jpeg_encoder_tables.h"
#include "util/kernel_set.h"

#if defined(__x86_64__)
#include <immintrin.h>

// The 32-byte vectors below never cross a non-inlined call, so their ABI does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace codec {

namespace {

// The column transforms after rowTransformsAvx2: m[i] holds coefficients (i, 0 to 7).
[[gnu::always_inline]] PM_TARGET_AVX2 inline void columnTransformsAvx2(const __m128 (&left)[8],
                                                                       const __m128 (&right)[8],
                                                                       __m256 (&m)[8]) {
    __m128 lo[8], hi[8];
    __m256d d[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) d[i] = _mm256_cvtps_pd(left[i]);
    dct8(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) lo[i] = _mm256_cvtpd_ps(d[i]);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) d[i] = _mm256_cvtps_pd(right[i]);
    dct8(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) hi[i] = _mm256_cvtpd_ps(d[i]);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        m[i] = _mm256_insertf128_ps(_mm256_castps128_ps256(lo[i]), hi[i], 1);
}

}  // namespace

PM_TARGET_AVX2 void forwardDctAvx2(const int8_t* samples, size_t stride,
                                   float* zigzagCoefficients) {
    __m128 left[8], right[8];
    rowTransformsAvx2(samples, stride, left, right);
    __m256 m[8];
    columnTransformsAvx2(left, right, m);
    alignas(32) float natural[64];
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) _mm256_store_ps(natural + r * 8, m[r]);
    for (int k = 0; k < 64; ++k) zigzagCoefficients[k] = natural[kZigzagToNatural[k]];
}

namespace {

// The transform of a block with its column pass fused with the quantisation, in natural order:
// q[h][i] holds coefficients (i, 4h) to (i, 4h + 3). Output i of column c's transform is
// coefficient (i, c).
[[gnu::always_inline]] PM_TARGET_AVX2 inline void quantizedColumnsAvx2(
    const int8_t* samples, size_t stride, const double* naturalDivisors, __m128i q[2][8]) {
    DoublePair d[8];
    rowTransformsDoubleAvx2(samples, stride, d);
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d half = _mm256_set1_pd(0.5);
    dct8(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
#pragma GCC unroll 2
        for (int h = 0; h < 2; ++h) {
            const __m256d stored = roundToFloatAvx2(d[i].v[h]);
            const __m256d v =
                _mm256_mul_pd(stored, _mm256_loadu_pd(naturalDivisors + i * 8 + h * 4));
            const __m256d signedHalf = _mm256_or_pd(_mm256_and_pd(v, sign), half);
            q[h][i] = _mm256_cvttpd_epi32(_mm256_add_pd(v, signedHalf));
        }
    }
}

}  // namespace

// The transform's column pass fused with the quantisation: each coefficient is rounded to
// single precision as the transform stores it, then multiplied by its divisor in double
// precision and rounded half away from zero, as quantizeBlockAvx2 does.
PM_TARGET_AVX2 uint64_t transformQuantizeAvx2(const int8_t* samples, size_t stride,
                                              const double* naturalDivisors, int32_t* zigzag) {
    __m128i q[2][8];
    quantizedColumnsAvx2(samples, stride, naturalDivisors, q);
    alignas(32) int32_t natural[64];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        _mm_store_si128(reinterpret_cast<__m128i*>(natural + i * 8), q[0][i]);
        _mm_store_si128(reinterpret_cast<__m128i*>(natural + i * 8 + 4), q[1][i]);
    }
#pragma GCC unroll 64
    for (int k = 0; k < 64; ++k) zigzag[k] = natural[kZigzagToNatural[k]];
    uint64_t nonZero = 0;
#pragma GCC unroll 8
    for (int k = 0; k < 64; k += 8) {
        const __m256i values = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(zigzag + k));
        const __m256i zero = _mm256_cmpeq_epi32(values, _mm256_setzero_si256());
        const uint64_t zeros = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(zero)));
        nonZero |= (~zeros & 0xFF) << k;
    }
    return nonZero & ~uint64_t{1};
}

namespace {

// For the 16-bit zigzag gather: each of the four output vectors (zigzag positions 16j to
// 16j + 15, eight a 128-bit lane) is put together from the four vectors that packing rows 2p and
// 2p + 1 gives (columns 0 to 3 of both rows in the low lane, 4 to 7 in the high one), used as
// they are (v = 0) and with their lanes swapped (v = 1), since a byte shuffle stays within its
// lane. A mask byte of 0x80 gives 0.
struct ZigzagShuffles {
    alignas(32) int8_t masks[4][4][2][32];
    bool used[4][4][2];
};

constexpr ZigzagShuffles makeZigzagShuffles() {
    ZigzagShuffles s{};
    for (int j = 0; j < 4; ++j) {
        for (int p = 0; p < 4; ++p) {
            for (int v = 0; v < 2; ++v) {
                s.used[j][p][v] = false;
                for (int b = 0; b < 32; ++b) s.masks[j][p][v][b] = static_cast<int8_t>(0x80);
            }
        }
        for (int e = 0; e < 16; ++e) {
            const int lane = e / 8;
            const int n = kZigzagToNatural[16 * j + e];
            const int p = n / 16;
            const int v = n % 8 / 4 != lane ? 1 : 0;
            const int at = 2 * (n / 8 % 2 * 4 + n % 4);
            s.used[j][p][v] = true;
            s.masks[j][p][v][2 * e] = static_cast<int8_t>(at);
            s.masks[j][p][v][2 * e + 1] = static_cast<int8_t>(at + 1);
        }
    }
    return s;
}

constexpr ZigzagShuffles kZigzagShuffles = makeZigzagShuffles();

const JpegStepUnits kNaturalUnits = makeJpegStepUnits(true);

// Stores 64 16-bit values in zigzag order, given rows[0][p] as packing rows 2p and 2p + 1 gives
// them and rows[1][p] with its lanes swapped, and returns the zigzag positions whose value is 0.
[[gnu::always_inline]] PM_TARGET_AVX2 inline uint64_t zigzag16Avx2(const __m256i (&rows)[2][4],
                                                                   int16_t* zigzag) {
    __m256i zeros[4];
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        __m256i out = _mm256_setzero_si256();
#pragma GCC unroll 4
        for (int p = 0; p < 4; ++p) {
#pragma GCC unroll 2
            for (int v = 0; v < 2; ++v) {
                if (!kZigzagShuffles.used[j][p][v]) continue;
                const __m256i mask = _mm256_load_si256(
                    reinterpret_cast<const __m256i*>(kZigzagShuffles.masks[j][p][v]));
                out = _mm256_or_si256(out, _mm256_shuffle_epi8(rows[v][p], mask));
            }
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(zigzag + 16 * j), out);
        zeros[j] = _mm256_cmpeq_epi16(out, _mm256_setzero_si256());
    }
    // Packing interleaves the two vectors' lanes; the permute puts the bytes back in order.
    uint64_t zero = 0;
#pragma GCC unroll 2
    for (int j = 0; j < 4; j += 2) {
        const __m256i bytes =
            _mm256_permute4x64_epi64(_mm256_packs_epi16(zeros[j], zeros[j + 1]), 0xD8);
        zero |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(bytes))} << (16 * j);
    }
    return zero;
}

}  // namespace

// The transform fused with the steps: the coefficients stay in registers in natural order, get
// their steps with the units in natural order, and only the 16-bit steps are put into zigzag
// order. A block that escapes (rare) is done again by the two passes, which keep the escapes'
// floats.
PM_TARGET_AVX2 bool transformToStepsAvx2(const int8_t* samples, size_t stride, int16_t* steps,
                                         uint32_t firstIndex,
                                         std::vector<JpegStepEscape>& escapes) {
    __m128 left[8], right[8];
    rowTransformsAvx2(samples, stride, left, right);
    __m256 m[8];
    columnTransformsAvx2(left, right, m);
    __m256i rows[2][4];
    __m256 anyBad = _mm256_setzero_ps();
#pragma GCC unroll 4
    for (int p = 0; p < 4; ++p) {
        __m256 bad0, bad1;
        const int at = 16 * p;
        // Only rows 0 and 4 hold positions whose unit is 4.
        const __m256i h0 =
            p % 2 == 0 ? jpegStepLanesFastAvx2<true>(m[2 * p], kNaturalUnits.inverse.data() + at,
                                                     kNaturalUnits.exact.data() + at, bad0)
                       : jpegStepLanesFastAvx2<false>(m[2 * p], kNaturalUnits.inverse.data() + at,
                                                      kNaturalUnits.exact.data() + at, bad0);
        const __m256i h1 =
            jpegStepLanesFastAvx2<false>(m[2 * p + 1], kNaturalUnits.inverse.data() + at + 8,
                                         kNaturalUnits.exact.data() + at + 8, bad1);
        anyBad = _mm256_or_ps(anyBad, _mm256_or_ps(bad0, bad1));
        rows[0][p] = _mm256_packs_epi32(h0, h1);
        rows[1][p] = _mm256_permute4x64_epi64(rows[0][p], 0x4E);
    }
    if (_mm256_movemask_ps(anyBad) != 0) [[unlikely]] {
        alignas(32) float coefficients[64];
        forwardDctAvx2(samples, stride, coefficients);
        return toJpegSteps(coefficients, steps, firstIndex, escapes);
    }
    zigzag16Avx2(rows, steps);
    return false;
}

// transformQuantizeAvx2 with the values packed to 16 bits in registers and put into zigzag
// order by the shuffles of the steps, instead of one 32-bit value at a time.
PM_TARGET_AVX2 uint64_t transformQuantize16Avx2(const int8_t* samples, size_t stride,
                                                const double* naturalDivisors, int16_t* zigzag) {
    __m128i q[2][8];
    quantizedColumnsAvx2(samples, stride, naturalDivisors, q);
    __m256i rows[2][4];
#pragma GCC unroll 4
    for (int p = 0; p < 4; ++p) {
        rows[0][p] = _mm256_set_m128i(_mm_packs_epi32(q[1][2 * p], q[1][2 * p + 1]),
                                      _mm_packs_epi32(q[0][2 * p], q[0][2 * p + 1]));
        rows[1][p] = _mm256_permute4x64_epi64(rows[0][p], 0x4E);
    }
    return ~zigzag16Avx2(rows, zigzag) & ~uint64_t{1};
}

PM_TARGET_AVX2 uint64_t quantizeBlockAvx2(const float* coefficients, const float* divisors,
                                          int32_t* zigzag) {
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d half = _mm256_set1_pd(0.5);
    uint64_t nonZero = 0;
#pragma GCC unroll 8
    for (int k = 0; k < 64; k += 8) {
        __m128i q[2];
        for (int h = 0; h < 2; ++h) {
            const __m256d v = _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(coefficients + k + 4 * h)),
                                            _mm256_cvtps_pd(_mm_loadu_ps(divisors + k + 4 * h)));
            const __m256d signedHalf = _mm256_or_pd(_mm256_and_pd(v, sign), half);
            q[h] = _mm256_cvttpd_epi32(_mm256_add_pd(v, signedHalf));
        }
        const __m256i both = _mm256_set_m128i(q[1], q[0]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(zigzag + k), both);
        const __m256i zero = _mm256_cmpeq_epi32(both, _mm256_setzero_si256());
        const uint64_t zeros = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(zero)));
        nonZero |= (~zeros & 0xFF) << k;
    }
    return nonZero & ~uint64_t{1};
}

}  // namespace codec

#endif
