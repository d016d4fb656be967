#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/kernel_set.h"

namespace codec {

struct JpegScanTables;

// DCT coefficients held as 16-bit "steps" that quantise to exactly what the float coefficients
// quantise to, at every quality, in half the memory.
//
// Quantising coefficient c at zigzag position k with table value Q gives round-half-away(c x d),
// d = float(1 / (Q x s_r x s_c x 8)), the product taken exactly. In units u = s_r x s_c x 4,
// g = |c| / u, the result reaches j exactly when g reaches (2j - 1) Q, up to the relative rounding
// of d (below 2^-23). Every such threshold is an integer, so the two integers around g decide
// every quality: the step is h = floor(g) + ceil(g) (odd between integers, even on one) with the
// sign of c, and the quantised value is floor((|h| + 2Q - e) / 4Q), where e = 1 when d x 8Q < 1.
// e settles a coefficient that lies exactly on a threshold, which only the four positions with
// u = 4 can do (their coefficients are exact integers). A coefficient at any other position that
// lies within the rounding of d from an integer cannot be settled by its step: it is kept as a
// float instead (an escape; a few coefficients in 10^4 on photographs), with kJpegStepEscape as
// its step.
inline constexpr int16_t kJpegStepEscape = INT16_MIN;
// The largest magnitude of a step that is not an escape (2 x 16,000 units, beyond which a
// coefficient escapes); with an offset added it stays below 32,600, where the quantisers of
// steps are exact.
inline constexpr int32_t kJpegMaxStep = 32000;

// One coefficient kept as a float: its index among the steps (block x 64 + zigzag position) and
// its value.
struct JpegStepEscape {
    uint32_t index;
    float value;
};

// The steps of the 64 zigzag-ordered coefficients of one block. Escaped coefficients get
// kJpegStepEscape and are appended to `escapes` with indices from `firstIndex` on. Returns
// whether any coefficient was escaped.
bool toJpegSteps(const float zigzagCoefficients[64], int16_t steps[64], uint32_t firstIndex,
                 std::vector<JpegStepEscape>& escapes);

// What quantising steps needs of one quality: per component class (0 = Y, 1 = Cb and Cr) and
// zigzag position the offset 2Q - e and the factor 1 / 4Q rounded up to a float (with which the
// product's truncation is the exact quotient for every step).
//
// `limits` is the largest |step| that quantises to 0, 2Q + e - 1: what finding a block's non-zero
// values takes without quantising the others.
//
// `multipliers` are ceil(2^32 / 4Q), with which (x * multiplier) >> 32 is the exact quotient
// floor(x / 4Q) for every x below 2^16 (the error x * (multiplier - 2^32 / 4Q) / 2^32 stays
// below 2^-16, less than the 1 / 4Q that separates a quotient from the next): the scalar coder's
// way to the same values, without the float conversions.
struct JpegStepTable {
    alignas(32) std::array<std::array<int32_t, 64>, 2> offsets;
    alignas(32) std::array<std::array<float, 64>, 2> factors;
    alignas(32) std::array<std::array<int16_t, 64>, 2> limits;
    alignas(32) std::array<std::array<uint32_t, 64>, 2> multipliers;
    // The same quotient on 16-bit lanes, for every x below 2^15 (a step's magnitude and its
    // offset stay below 32,600): floor(x / 4Q) = (x * magic16 >> 16) >> shift16, with
    // l = ceil(log2 4Q), magic16 = ceil(2^(15 + l) / 4Q) (below 2^16) and shift16 = l - 1, since
    // magic16 x 4Q - 2^(15 + l) < 4Q <= 2^l.
    alignas(64) std::array<std::array<uint16_t, 64>, 2> offsets16;
    alignas(64) std::array<std::array<uint16_t, 64>, 2> magic16;
    alignas(64) std::array<std::array<uint16_t, 64>, 2> shift16;
};
JpegStepTable makeJpegStepTable(const JpegScanTables& tables);

// The magnitude of the quantised value of a step of magnitude `magnitude` (at most 32,000, as
// every step that is not an escape), as quantizeJpegStep gives it.
inline uint32_t quantizeJpegStepMagnitude(uint32_t magnitude, int32_t offset, uint32_t multiplier) {
    const auto x = static_cast<uint64_t>(magnitude + static_cast<uint32_t>(offset));
    return static_cast<uint32_t>((x * multiplier) >> 32);
}

// quantizeJpegStepMagnitude on 16-bit lanes, with the table's magic16 and shift16.
inline uint32_t quantizeJpegStepMagnitude16(uint32_t magnitude, uint16_t offset, uint16_t magic,
                                            uint16_t shift) {
    return (((magnitude + offset) * magic) >> 16) >> shift;
}

// The quantised value of one step with its class's offset and factor, as quantizeJpegSteps
// gives it.
inline int32_t quantizeJpegStep(int32_t step, int32_t offset, float factor) {
    const auto n =
        static_cast<int32_t>(static_cast<float>((step < 0 ? -step : step) + offset) * factor);
    return step < 0 ? -n : n;
}

// The AC coefficients whose steps quantise to a value that is not 0, of `count` blocks of three
// components (192 steps a block), with the limits of each component: masks[3 * block +
// component] has bit k for zigzag position k (1..63), as quantizeJpegSteps returns them (but
// without escaped coefficients, whose bits are 0).
void jpegStepsNonZeroBlocks(const int16_t* steps, size_t count, const int16_t* const limits[3],
                            uint64_t* masks);

// Quantises the steps of one block into zigzag values with one class of the table (escaped
// coefficients come out wrong and are fixed by the caller). Returns the AC coefficients that are
// not 0: bit k for zigzag position k (1..63), as quantizeBlock does.
uint64_t quantizeJpegSteps(const int16_t steps[64], const int32_t offsets[64],
                           const float factors[64], int32_t zigzag[64]);

// Sets the quantised values of the escaped coefficients among [begin, end) that belong to the
// block whose steps start at index firstIndex, from their floats as quantizeBlock quantises them
// (zigzag-ordered divisors), and their bits in nonZero.
void applyJpegEscapes(const JpegStepEscape* begin, const JpegStepEscape* end, uint32_t firstIndex,
                      const float zigzagDivisors[64], int32_t zigzag[64], uint64_t& nonZero);

// A step that stands in for an escaped coefficient at one quality: one that quantises with the
// offset `offset` (2Q - e) of table value `quant` to the value applyJpegEscapes gives the
// coefficient's float with its zigzag-ordered divisor, by every quantiser of steps (and is not
// above the limit exactly when that value is 0). False when that value is too large for a step.
bool jpegEscapeStep(float value, float divisor, int quant, int32_t offset, int16_t& step);

// The kernels behind the block functions (nonZero is one block's mask of
// jpegStepsNonZeroBlocks), one set for each instruction level: the plain one and, where the
// processor has them, wider ones; the block functions use the widest.
using JpegToStepsKernel = bool (*)(const float*, int16_t*, uint32_t, std::vector<JpegStepEscape>&);
using JpegQuantizeStepsKernel = uint64_t (*)(const int16_t*, const int32_t*, const float*,
                                             int32_t*);
using JpegStepsNonZeroKernel = uint64_t (*)(const int16_t*, const int16_t*);
using JpegStepsNonZeroBlocksKernel = void (*)(const int16_t*, size_t, const int16_t* const*,
                                              uint64_t*);
struct JpegStepKernels {
    JpegToStepsKernel toSteps;
    JpegQuantizeStepsKernel quantize;
    JpegStepsNonZeroKernel nonZero;
    JpegStepsNonZeroBlocksKernel nonZeroBlocks;
};
const KernelSets<JpegStepKernels>& jpegStepKernelSets();

// The plain form of toJpegSteps, which the plain forward DCT's fused form uses.
bool toJpegStepsPlain(const float* zigzagCoefficients, int16_t* steps, uint32_t firstIndex,
                      std::vector<JpegStepEscape>& escapes);
// The AVX2 forms (jpeg_encoder_steps_avx2.cpp), eight coefficients at a time.
bool toJpegStepsAvx2(const float* zigzagCoefficients, int16_t* steps, uint32_t firstIndex,
                     std::vector<JpegStepEscape>& escapes);
uint64_t quantizeJpegStepsAvx2(const int16_t* steps, const int32_t* offsets, const float* factors,
                               int32_t* zigzag);
uint64_t jpegStepsNonZeroOneAvx2(const int16_t* steps, const int16_t* limits);
void jpegStepsNonZeroBlocksAvx2(const int16_t* steps, size_t count, const int16_t* const* limits,
                                uint64_t* masks);

}  // namespace codec
