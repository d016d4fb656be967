/*
 * Turns zigzag-ordered JPEG coefficients into 16-bit steps that do not depend on the quantiser, so
 * that one set of steps can be quantised with different tables by adding an offset and dividing by
 * 4Q. A coefficient too close to an integer, or too large, is escaped: its value goes into a list,
 * and either applyJpegEscapes corrects the block after quantizeJpegSteps, or jpegEscapeStep finds
 * an equivalent step for one table. makeJpegStepTable derives offsets, factors and limits that
 * have to agree with each other. The kernels behind the entry points are picked once, during
 * static initialisation.
 */
#include "formats/jpeg/jpeg_encoder_steps.h"

#include <bit>
#include <cmath>
#include <cstdlib>

#include "formats/jpeg/jpeg_encoder_scan.h"
#include "formats/jpeg/jpeg_encoder_step_lanes.h"
#include "formats/jpeg/jpeg_encoder_tables.h"

namespace codec {

namespace {

const JpegStepUnits kUnits = makeJpegStepUnits(false);

}  // namespace

// A step is floor(g) + ceil(g) with the sign of c: g = 2 gives 4 and g = 2.3 gives 5, so even
// means on an integer and odd means between two. Returns whether this block added to `escapes`,
// which is appended to and not cleared.
bool toJpegStepsPlain(const float* coefficients, int16_t* steps, uint32_t firstIndex,
                      std::vector<JpegStepEscape>& escapes) {
    bool escaped = false;
    for (int k = 0; k < 64; ++k) {
        const float c = coefficients[k];
        const float g = std::fabs(c) * kUnits.inverse[k];
        const float nearest = std::nearbyint(g);
        const float distance = std::fabs(g - nearest);  // exact (Sterbenz)
        const bool onInteger = distance == 0 && kUnits.exact[k] != 0;
        // Within the margin, rounding could have moved g across the integer, so its step would be
        // a guess. An integer g is settled only where the unit is exact.
        if ((g > 0 && !onInteger && distance <= nearest * kJpegStepMargin) ||
            g > kJpegMaxStepUnits) {
            steps[k] = kJpegStepEscape;
            escapes.push_back({firstIndex + static_cast<uint32_t>(k), c});
            escaped = true;
            continue;
        }
        // g is at most 16000 here, so h is at most 32000 and fits 16 bits.
        const int h = static_cast<int>(std::floor(g) + std::ceil(g));
        steps[k] = static_cast<int16_t>(std::signbit(c) ? -h : h);
    }
    return escaped;
}

namespace {

// An escaped step gives a meaningless value here until applyJpegEscapes replaces it. The DC is
// written to `zigzag` but has no bit in the returned mask.
uint64_t quantizeJpegStepsPlain(const int16_t* steps, const int32_t* offsets, const float* factors,
                                int32_t* zigzag) {
    uint64_t nonZero = 0;
    for (int k = 0; k < 64; ++k) {
        const int32_t h = steps[k];
        const float x = static_cast<float>(std::abs(h) + offsets[k]);
        const auto n = static_cast<int32_t>(x * factors[k]);
        zigzag[k] = h < 0 ? -n : n;
        nonZero |= static_cast<uint64_t>(n != 0) << k;
    }
    return nonZero & ~uint64_t{1};
}

[[gnu::always_inline]] inline uint64_t stepsNonZeroPlain(const int16_t* steps,
                                                         const int16_t* limits) {
    uint64_t nonZero = 0;
    for (int k = 1; k < 64; ++k) {
        const int32_t h = steps[k];
        // An escape's step is INT16_MIN, whose 16-bit magnitude is negative.
        const int magnitude = static_cast<int16_t>(h < 0 ? -h : h);
        nonZero |= static_cast<uint64_t>(magnitude > limits[k]) << k;
    }
    return nonZero;
}

// Blocks come in threes, Y, Cb, Cr, so `steps` holds 192 values and `masks` three entries per
// count.
void jpegStepsNonZeroBlocksPlain(const int16_t* steps, size_t count, const int16_t* const* limits,
                                 uint64_t* masks) {
    for (size_t i = 0; i < 3 * count; ++i) {
        masks[i] = stepsNonZeroPlain(steps + 64 * i, limits[i % 3]);
    }
}

uint64_t jpegStepsNonZeroOnePlain(const int16_t* steps, const int16_t* limits) {
    return stepsNonZeroPlain(steps, limits);
}

}  // namespace

const KernelSets<JpegStepKernels>& jpegStepKernelSets() {
    // Each row lists its functions in the field order of JpegStepKernels.
    static const KernelSets<JpegStepKernels> sets = {
        {"plain",
         CpuLevel::plain,
         {toJpegStepsPlain, quantizeJpegStepsPlain, jpegStepsNonZeroOnePlain,
          jpegStepsNonZeroBlocksPlain}},
#if defined(__x86_64__)
        {"avx2",
         CpuLevel::avx2,
         {toJpegStepsAvx2, quantizeJpegStepsAvx2, jpegStepsNonZeroOneAvx2,
          jpegStepsNonZeroBlocksAvx2}},
#endif
    };
    return sets;
}

namespace {

const JpegStepKernels kJpegStepKernels = jpegStepKernelSets().best();

}  // namespace

bool toJpegSteps(const float zigzagCoefficients[64], int16_t steps[64], uint32_t firstIndex,
                 std::vector<JpegStepEscape>& escapes) {
    return kJpegStepKernels.toSteps(zigzagCoefficients, steps, firstIndex, escapes);
}

uint64_t quantizeJpegSteps(const int16_t steps[64], const int32_t offsets[64],
                           const float factors[64], int32_t zigzag[64]) {
    return kJpegStepKernels.quantize(steps, offsets, factors, zigzag);
}

void jpegStepsNonZeroBlocks(const int16_t* steps, size_t count, const int16_t* const limits[3],
                            uint64_t* masks) {
    kJpegStepKernels.nonZeroBlocks(steps, count, limits, masks);
}

namespace {

// An escaped coefficient quantised as quantizeBlock does: in double precision, rounded half away
// from zero.
int32_t quantizeEscapedValue(float value, float divisor) {
    const double v = static_cast<double>(value) * divisor;
    return static_cast<int32_t>(v > 0 ? v + 0.5 : v - 0.5);
}

}  // namespace

void applyJpegEscapes(const JpegStepEscape* begin, const JpegStepEscape* end, uint32_t firstIndex,
                      const float zigzagDivisors[64], int32_t zigzag[64], uint64_t& nonZero) {
    for (const JpegStepEscape* e = begin; e != end; ++e) {
        // The range may span several blocks; entries of other blocks are skipped.
        if (e->index < firstIndex || e->index >= firstIndex + 64) continue;
        const int k = static_cast<int>(e->index - firstIndex);
        zigzag[k] = quantizeEscapedValue(e->value, zigzagDivisors[k]);
        if (k > 0) {
            const uint64_t bit = uint64_t{1} << k;
            nonZero = zigzag[k] != 0 ? nonZero | bit : nonZero & ~bit;
        }
    }
}

// Gives a step that quantises to the escaped value's result, since encodeJpegStepBlock takes no
// escapes. With quant 16, offset 32 and a result of -3, units is 192 and the step -160: (160 + 32)
// / 64 = 3. On false, `step` is left unchanged.
bool jpegEscapeStep(float value, float divisor, int quant, int32_t offset, int16_t& step) {
    const int32_t quantised = quantizeEscapedValue(value, divisor);
    const int64_t magnitude = quantised < 0 ? -int64_t{quantised} : quantised;
    // |h| = 4Q |j| - (2Q - e) gives floor((|h| + 2Q - e) / 4Q) = |j|, and |h| >= 2Q + e for
    // |j| >= 1, above the limit; 0 quantises to 0.
    const int64_t units = 4 * quant * magnitude;
    if (units > kJpegMaxStep) return false;
    const int64_t h = magnitude == 0 ? 0 : units - offset;
    step = static_cast<int16_t>(quantised < 0 ? -h : h);
    return true;
}

JpegStepTable makeJpegStepTable(const JpegScanTables& tables) {
    JpegStepTable table{};
    for (int cls = 0; cls < 2; ++cls) {
        const std::array<uint8_t, 64>& quant = cls == 0 ? tables.yQuant : tables.uvQuant;
        const std::array<float, 64>& divisors = cls == 0 ? tables.yDivisors : tables.uvDivisors;
        for (int k = 0; k < 64; ++k) {
            const int q = quant[k];
            // Both products are exact in double precision.
            const int e = static_cast<double>(divisors[k]) * (8.0 * q) < 1.0 ? 1 : 0;
            table.offsets[cls][k] = 2 * q - e;
            float factor = 1.0f / static_cast<float>(4 * q);
            // Rounded up, so that a numerator that is a multiple of 4Q cannot truncate to one
            // less.
            if (static_cast<double>(factor) * (4.0 * q) < 1.0) {
                factor = std::nextafter(factor, 1.0f);
            }
            table.factors[cls][k] = factor;
            // floor((|h| + 2Q - e) / 4Q) is 0 exactly when |h| < 2Q + e.
            table.limits[cls][k] = static_cast<int16_t>(2 * q + e - 1);
            const uint64_t divisor = 4 * static_cast<uint64_t>(q);
            // Rounded up for the same reason: for Q = 3 it is 357913942, and 36 times it is just
            // over 3 * 2^32, while 357913941 would give 2.
            table.multipliers[cls][k] =
                static_cast<uint32_t>(((uint64_t{1} << 32) + divisor - 1) / divisor);
            const int l = std::bit_width(divisor - 1);  // ceil(log2 4Q); 4Q >= 4
            table.offsets16[cls][k] = static_cast<uint16_t>(table.offsets[cls][k]);
            // The high 16 bits of the product, shifted by l - 1, give the quotient. For Q = 3, l
            // is 4 and the magic 43691: 36 * 43691 >> 16 is 24, and 24 >> 3 is 3.
            table.magic16[cls][k] =
                static_cast<uint16_t>(((uint64_t{1} << (15 + l)) + divisor - 1) / divisor);
            table.shift16[cls][k] = static_cast<uint16_t>(l - 1);
        }
    }
    return table;
}

}  // namespace codec
