#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "formats/jpeg/jpeg_encoder_steps.h"
#include "formats/jpeg/jpeg_encoder_tables.h"
#include "util/kernel_set.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace codec {

// The arithmetic that turns coefficients into steps (see jpeg_encoder_steps.h), shared by the
// kernels that start from stored coefficients and those that start from samples, so that both
// give the same steps by construction; and the vector test of a block's steps against the
// limits, shared by the steps kernels and the block coder.

// Steps beyond this are escaped too, so that every step fits 16 bits (no coefficient of 8-bit
// samples comes near it).
inline constexpr float kJpegMaxStepUnits = 16000.0f;
// How near an integer g may lie and still be settled by its step: relative, well above the
// rounding of the divisor (2^-24) and of g itself (2^-23).
inline constexpr float kJpegStepMargin = 0x1p-20f;

// Per position: 1 / u as a float, and whether u is 4 (both scale factors 1), where coefficients
// are exact integers.
struct JpegStepUnits {
    alignas(32) std::array<float, 64> inverse;
    alignas(32) std::array<uint32_t, 64> exact;  // all ones or zero, for the vector masks
};

// The units of the positions in zigzag order, or in natural order when `natural`.
inline JpegStepUnits makeJpegStepUnits(bool natural) {
    JpegStepUnits units{};
    for (int i = 0; i < 64; ++i) {
        const int n = natural ? i : kZigzagToNatural[i];
        const double u = kAanScale[n / 8] * kAanScale[n % 8] * 4.0;
        units.inverse[i] = static_cast<float>(1.0 / u);
        units.exact[i] = u == 4.0 ? ~0u : 0u;
    }
    return units;
}

#if defined(__x86_64__)
// The steps of eight coefficients with their units, as 32-bit values (kJpegStepEscape where the
// coefficient escapes); `bad` is all ones in the lanes that escape.
[[gnu::always_inline]] PM_TARGET_AVX2 inline __m256i jpegStepLanesAvx2(__m256 c,
                                                                       const float* inverse,
                                                                       const uint32_t* exactUnits,
                                                                       __m256& bad) {
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const __m256 zero = _mm256_setzero_ps();
    const __m256 g = _mm256_mul_ps(_mm256_and_ps(c, absMask), _mm256_load_ps(inverse));
    const __m256 nearest = _mm256_round_ps(g, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256 distance = _mm256_and_ps(_mm256_sub_ps(g, nearest), absMask);
    const __m256 exact = _mm256_load_ps(reinterpret_cast<const float*>(exactUnits));
    const __m256 onInteger = _mm256_and_ps(_mm256_cmp_ps(distance, zero, _CMP_EQ_OQ), exact);
    const __m256 near = _mm256_and_ps(
        _mm256_cmp_ps(g, zero, _CMP_GT_OQ),
        _mm256_cmp_ps(distance, _mm256_mul_ps(nearest, _mm256_set1_ps(kJpegStepMargin)),
                      _CMP_LE_OQ));
    bad = _mm256_or_ps(_mm256_andnot_ps(onInteger, near),
                       _mm256_cmp_ps(g, _mm256_set1_ps(kJpegMaxStepUnits), _CMP_GT_OQ));
    const __m256 twice = _mm256_add_ps(_mm256_floor_ps(g), _mm256_ceil_ps(g));
    const __m256i signedStep =
        _mm256_sign_epi32(_mm256_cvttps_epi32(twice), _mm256_castps_si256(c));
    return _mm256_blendv_epi8(signedStep, _mm256_set1_epi32(kJpegStepEscape),
                              _mm256_castps_si256(bad));
}

// jpegStepLanesAvx2 for a block that will be done again by it if any lane escapes: the steps
// where no lane escapes and the same `bad`, in fewer operations. c x (1/u) keeps the sign of c
// (a product's magnitude does not depend on the signs), so floor + ceil of it is the step with
// its sign; and only positions whose unit is 4 (kMayBeExact) can be settled on an integer.
template <bool kMayBeExact>
[[gnu::always_inline]] PM_TARGET_AVX2 inline __m256i jpegStepLanesFastAvx2(
    __m256 c, const float* inverse, const uint32_t* exactUnits, __m256& bad) {
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const __m256 zero = _mm256_setzero_ps();
    const __m256 signedG = _mm256_mul_ps(c, _mm256_load_ps(inverse));
    const __m256 g = _mm256_and_ps(signedG, absMask);
    const __m256 nearest = _mm256_round_ps(g, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256 distance = _mm256_and_ps(_mm256_sub_ps(g, nearest), absMask);
    __m256 near = _mm256_and_ps(
        _mm256_cmp_ps(g, zero, _CMP_GT_OQ),
        _mm256_cmp_ps(distance, _mm256_mul_ps(nearest, _mm256_set1_ps(kJpegStepMargin)),
                      _CMP_LE_OQ));
    if constexpr (kMayBeExact) {
        const __m256 exact = _mm256_load_ps(reinterpret_cast<const float*>(exactUnits));
        near =
            _mm256_andnot_ps(_mm256_and_ps(_mm256_cmp_ps(distance, zero, _CMP_EQ_OQ), exact), near);
    }
    bad = _mm256_or_ps(near, _mm256_cmp_ps(g, _mm256_set1_ps(kJpegMaxStepUnits), _CMP_GT_OQ));
    return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_floor_ps(signedG), _mm256_ceil_ps(signedG)));
}

// The AC positions of one block whose steps quantise to a value that is not 0 (|step| above
// its position's limit), as jpegStepsNonZeroBlocks gives them.
[[gnu::always_inline]] PM_TARGET_AVX2 inline uint64_t jpegStepsNonZeroAvx2(const int16_t* steps,
                                                                           const int16_t* limits) {
    __m256i over[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const __m256i h = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(steps + 16 * i));
        const __m256i limit = _mm256_load_si256(reinterpret_cast<const __m256i*>(limits + 16 * i));
        over[i] = _mm256_cmpgt_epi16(_mm256_abs_epi16(h), limit);
    }
    // packs works within 128-bit lanes: put the quarters back in order.
    const __m256i low = _mm256_permute4x64_epi64(_mm256_packs_epi16(over[0], over[1]), 0xD8);
    const __m256i high = _mm256_permute4x64_epi64(_mm256_packs_epi16(over[2], over[3]), 0xD8);
    const uint64_t nonZero =
        static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
        static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high))) << 32;
    return nonZero & ~uint64_t{1};
}
#endif

}  // namespace codec
