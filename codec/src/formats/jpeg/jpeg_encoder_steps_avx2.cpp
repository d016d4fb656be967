/*
 * Converts the 64 zigzag-ordered coefficients of a block to 16-bit steps, quantises such steps and
 * finds the AC steps that do not quantise to zero, using AVX2. Conversion comes first and lists
 * escaped coefficients for the caller, because quantising gives wrong values for them that must be
 * replaced afterwards. The two non-zero forms share one lane routine and take limits instead of
 * offsets and factors, so they yield masks without values.
 */
#include <vector>

#include "formats/jpeg/jpeg_encoder_step_lanes.h"
#include "formats/jpeg/jpeg_encoder_steps.h"
#include "util/kernel_set.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace codec {

namespace {

const JpegStepUnits kUnits = makeJpegStepUnits(false);

}  // namespace

PM_TARGET_AVX2 bool toJpegStepsAvx2(const float* coefficients, int16_t* steps, uint32_t firstIndex,
                                    std::vector<JpegStepEscape>& escapes) {
    bool escaped = false;
    for (int k = 0; k < 64; k += 16) {
        __m256i h[2];
        for (int half = 0; half < 2; ++half) {
            const int at = k + 8 * half;
            __m256 bad;
            h[half] = jpegStepLanesAvx2(_mm256_loadu_ps(coefficients + at),
                                        kUnits.inverse.data() + at, kUnits.exact.data() + at, bad);
            // One mask bit stands for each lane to escape; taking halves and lanes upwards appends
            // the escapes in increasing index order.
            if (const int lanes = _mm256_movemask_ps(bad)) {
                escaped = true;
                for (int lane = 0; lane < 8; ++lane) {
                    if (lanes & (1 << lane)) {
                        escapes.push_back({firstIndex + static_cast<uint32_t>(at + lane),
                                           coefficients[at + lane]});
                    }
                }
            }
        }
        // packs works within 128-bit lanes: put the quarters back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(h[0], h[1]), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(steps + k), packed);
    }
    return escaped;
}

PM_TARGET_AVX2 uint64_t quantizeJpegStepsAvx2(const int16_t* steps, const int32_t* offsets,
                                              const float* factors, int32_t* zigzag) {
    uint64_t nonZero = 0;
    const __m256i zero = _mm256_setzero_si256();
#pragma GCC unroll 8
    for (int k = 0; k < 64; k += 8) {
        // Widening to 32 bits comes before the absolute value, because the escape step -32768 has
        // no positive counterpart in 16 bits.
        const __m256i h =
            _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(steps + k)));
        const __m256i x = _mm256_add_epi32(
            _mm256_abs_epi32(h), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + k)));
        // Truncation gives the quotient by 4Q: with Q = 3 and offset 6, step 5 gives 11 / 12 = 0
        // and step 7 gives 13 / 12 = 1.
        const __m256i n =
            _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(x), _mm256_loadu_ps(factors + k)));
        const __m256i value = _mm256_sign_epi32(n, h);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(zigzag + k), value);
        const uint64_t zeros = static_cast<uint32_t>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(value, zero))));
        // Inverting also sets the bits above the eight lanes; unmasked, they would mark later
        // coefficients as non-zero.
        nonZero |= (~zeros & 0xFF) << k;
    }
    // Bit 0 is the DC coefficient: its value stays in zigzag[0] but is not reported.
    return nonZero & ~uint64_t{1};
}

PM_TARGET_AVX2 uint64_t jpegStepsNonZeroOneAvx2(const int16_t* steps, const int16_t* limits) {
    return jpegStepsNonZeroAvx2(steps, limits);
}

PM_TARGET_AVX2 void jpegStepsNonZeroBlocksAvx2(const int16_t* steps, size_t count,
                                               const int16_t* const* limits, uint64_t* masks) {
    for (size_t block = 0; block < count; ++block, steps += 192, masks += 3) {
        masks[0] = jpegStepsNonZeroAvx2(steps, limits[0]);
        masks[1] = jpegStepsNonZeroAvx2(steps + 64, limits[1]);
        masks[2] = jpegStepsNonZeroAvx2(steps + 128, limits[2]);
    }
}

}  // namespace codec

#endif
