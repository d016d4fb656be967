#include "formats/jpeg/jpeg_encoder_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "formats/jpeg/jpeg_encoder_dct.h"
#include "formats/jpeg/jpeg_encoder_file.h"
#include "formats/jpeg/jpeg_encoder_huffman.h"
#include "formats/jpeg/jpeg_encoder_packed_bits.h"
#include "formats/jpeg/jpeg_encoder_packed_block.h"
#include "formats/jpeg/jpeg_encoder_step_blocks.h"
#include "formats/jpeg/jpeg_encoder_tables.h"
#include "support/kernel_sets.h"

namespace codec::test {
namespace {

// Blocks of coefficients that reach the corners of the step method: the transforms of random and
// flat samples (exact integers at the positions with unit 4), wide random values, and for every
// position the floats right at and around the thresholds of every table value, where the
// rounding of the divisor decides.
constexpr size_t kSampleBlocks = 3000;  // the first blocks: transforms of samples

std::vector<std::array<float, 64>> hardBlocks() {
    std::vector<std::array<float, 64>> blocks;
    std::mt19937 random(5);
    for (size_t i = 0; i < kSampleBlocks; ++i) {
        alignas(32) int8_t samples[64];
        const int spread = i % 3 == 0 ? 256 : i % 3 == 1 ? 9 : 1;
        for (int8_t& s : samples) {
            s = static_cast<int8_t>(static_cast<int>(random() % spread) - spread / 2 +
                                    (i % 7 == 0 ? 127 - spread / 2 : 0));
        }
        std::array<float, 64> block;
        forwardDctBlock(samples, 8, block.data());
        blocks.push_back(block);
    }
    std::uniform_real_distribution<float> wide(-20000.0f, 20000.0f);
    for (int i = 0; i < 300; ++i) {
        std::array<float, 64> block;
        for (float& c : block) c = wide(random) / static_cast<float>(1 << (random() % 12));
        blocks.push_back(block);
    }
    std::array<float, 64> block{};
    int filled = 0;
    for (int q = 1; q <= 255; ++q) {
        std::array<uint8_t, 64> table;
        table.fill(static_cast<uint8_t>(q));
        const std::array<float, 64> natural = quantDivisors(table);
        for (int k = 0; k < 64; ++k) {
            const double d = natural[kZigzagToNatural[k]];
            for (int j = 1; j <= 3; ++j) {
                float c = static_cast<float>((j - 0.5) / d);
                for (int step = -2; step <= 2; ++step) {
                    float v = c;
                    for (int s = 0; s < std::abs(step); ++s) {
                        v = std::nextafter(v, step < 0 ? 0.0f : 1e9f);
                    }
                    block[k] = (filled & 1) ? -v : v;
                    if (++filled % 64 == 0) blocks.push_back(block);
                }
            }
        }
    }
    return blocks;
}

// Steps quantise to quantizeBlock's values at every quality, for both kernels, once the escapes
// are applied; the kernels give the same steps and escapes.
class JpegEncoderStepKernelSets : public test::KernelSetTest<JpegStepKernels> {};

TEST_P(JpegEncoderStepKernelSets, QuantiseLikeTheCoefficientsAtEveryQuality) {
    const std::vector<std::array<float, 64>> blocks = hardBlocks();
    const JpegStepKernels& kernel = GetParam().kernels;
    const JpegStepKernels& plainKernels = jpegStepKernelSets().plain().kernels;
    size_t escaped = 0, fromSamples = 0;
    std::vector<int16_t> steps(blocks.size() * 64);
    std::vector<JpegStepEscape> escapes;
    for (size_t b = 0; b < blocks.size(); ++b) {
        kernel.toSteps(blocks[b].data(), steps.data() + 64 * b, static_cast<uint32_t>(64 * b),
                       escapes);
    }
    if (kernel.toSteps != plainKernels.toSteps) {
        std::vector<int16_t> plain(blocks.size() * 64);
        std::vector<JpegStepEscape> plainEscapes;
        for (size_t b = 0; b < blocks.size(); ++b) {
            plainKernels.toSteps(blocks[b].data(), plain.data() + 64 * b,
                                 static_cast<uint32_t>(64 * b), plainEscapes);
        }
        ASSERT_EQ(steps, plain);
        ASSERT_EQ(escapes.size(), plainEscapes.size());
    }
    escaped = 0;
    fromSamples = 0;
    for (const JpegStepEscape& e : escapes) {
        ++escaped;
        if (e.index < kSampleBlocks * 64) ++fromSamples;
    }
    // Each block's escapes, from the first at or after its index.
    std::vector<size_t> firstEscape(blocks.size() + 1, escapes.size());
    for (size_t e = escapes.size(); e-- > 0;) firstEscape[escapes[e].index / 64] = e;
    for (size_t b = blocks.size(); b-- > 0;) {
        firstEscape[b] = std::min(firstEscape[b], firstEscape[b + 1]);
    }
    for (int quality = 1; quality <= 100; ++quality) {
        const JpegQualityTables tables(quality);
        const JpegStepTable table = makeJpegStepTable(tables.scanTables());
        for (int cls = 0; cls < 2; ++cls) {
            const float* divisors = cls == 0 ? tables.scanTables().yDivisors.data()
                                             : tables.scanTables().uvDivisors.data();
            for (size_t b = 0; b < blocks.size(); ++b) {
                alignas(32) int32_t expected[64], actual[64];
                const uint64_t expectedBits = quantizeBlock(blocks[b].data(), divisors, expected);
                const int16_t* h = steps.data() + 64 * b;
                uint64_t bits = kernel.quantize(h, table.offsets[cls].data(),
                                                table.factors[cls].data(), actual);
                // Finding the non-zero values alone, and quantising one step, agree with
                // the block kernel wherever no coefficient escaped.
                uint64_t escapedBits = 0;
                for (int k = 0; k < 64; ++k) {
                    if (h[k] == kJpegStepEscape) {
                        escapedBits |= uint64_t{1} << k;
                        continue;
                    }
                    ASSERT_EQ(quantizeJpegStep(h[k], table.offsets[cls][k], table.factors[cls][k]),
                              actual[k])
                        << "q " << quality << " block " << b << " k " << k;
                }
                ASSERT_EQ(kernel.nonZero(h, table.limits[cls].data()), bits & ~escapedBits)
                    << "q " << quality << " block " << b;
                applyJpegEscapes(escapes.data() + firstEscape[b],
                                 escapes.data() + firstEscape[b + 1], static_cast<uint32_t>(64 * b),
                                 divisors, actual, bits);
                for (int k = 0; k < 64; ++k) {
                    ASSERT_EQ(actual[k], expected[k])
                        << "q " << quality << " class " << cls << " block " << b << " k " << k
                        << " c " << blocks[b][k] << " step " << steps[64 * b + k];
                }
                ASSERT_EQ(bits, expectedBits) << quality << " " << b;
            }
        }
    }
    // Coefficients at the thresholds escape; transforms of samples hardly ever do.
    EXPECT_GT(escaped, 0u);
    EXPECT_LT(fromSamples, kSampleBlocks * 64 / 1000);
}

INSTANTIATE_TEST_SUITE_P(, JpegEncoderStepKernelSets,
                         ::testing::ValuesIn(jpegStepKernelSets().built()), KernelSetName());

// The stand-in step of an escaped coefficient quantises to the coefficient's value by every
// quantiser of steps, and is above the limit exactly when that value is not 0, at every quality;
// only values beyond the steps' range have none.
TEST(JpegEncoderSteps, EscapeStepsQuantiseLikeTheirCoefficients) {
    const std::vector<std::array<float, 64>> blocks = hardBlocks();
    std::vector<JpegStepEscape> escapes;
    for (size_t b = 0; b < blocks.size(); ++b) {
        int16_t h[64];
        toJpegStepsPlain(blocks[b].data(), h, static_cast<uint32_t>(64 * b), escapes);
    }
    ASSERT_GT(escapes.size(), 16000u);
    size_t beyond = 0, checked = 0;
    for (const int quality : {1, 2, 5, 10, 25, 50, 59, 75, 80, 90, 95, 99, 100}) {
        const JpegQualityTables tables(quality);
        const JpegScanTables scan = tables.scanTables();
        const JpegStepTable table = makeJpegStepTable(scan);
        for (int cls = 0; cls < 2; ++cls) {
            const float* divisors = cls == 0 ? scan.yDivisors.data() : scan.uvDivisors.data();
            const uint8_t* quant = cls == 0 ? scan.yQuant.data() : scan.uvQuant.data();
            // Every 16th escape: those of the thresholds of every table value, and a few of the
            // transforms of samples.
            for (size_t i = 0; i < escapes.size(); i += 16) {
                const JpegStepEscape& e = escapes[i];
                const int k = static_cast<int>(e.index % 64);
                ++checked;
                int32_t expected[64] = {};
                uint64_t nonZero = 0;
                applyJpegEscapes(&e, &e + 1, e.index - k, divisors, expected, nonZero);
                int16_t step = 0;
                if (!jpegEscapeStep(e.value, divisors[k], quant[k], table.offsets[cls][k], step)) {
                    EXPECT_GT(4 * quant[k] * std::abs(expected[k]), kJpegMaxStep);
                    ++beyond;
                    continue;
                }
                SCOPED_TRACE("q " + std::to_string(quality) + " k " + std::to_string(k) + " c " +
                             std::to_string(e.value));
                ASSERT_NE(step, kJpegStepEscape);
                ASSERT_EQ(quantizeJpegStep(step, table.offsets[cls][k], table.factors[cls][k]),
                          expected[k]);
                const auto magnitude = static_cast<uint32_t>(std::abs(step));
                const auto expectedMagnitude = static_cast<uint32_t>(std::abs(expected[k]));
                ASSERT_EQ(quantizeJpegStepMagnitude(magnitude, table.offsets[cls][k],
                                                    table.multipliers[cls][k]),
                          expectedMagnitude);
                ASSERT_EQ(quantizeJpegStepMagnitude16(magnitude, table.offsets16[cls][k],
                                                      table.magic16[cls][k], table.shift16[cls][k]),
                          expectedMagnitude);
                ASSERT_EQ(std::abs(step) > table.limits[cls][k], expected[k] != 0);
            }
        }
    }
    // Only the widest values, at the smallest table values, are beyond.
    EXPECT_LT(beyond, checked / 100);
}

// The integer quotients of the scalar coder and of the 16-bit lanes against the float one, for
// every table value (with and without the correction e) and every step magnitude.
TEST(JpegEncoderSteps, IntegerQuotientIsTheFloatOne) {
    for (int q = 1; q <= 255; ++q) {
        JpegScanTables scan{};
        scan.yQuant.fill(static_cast<uint8_t>(q));
        scan.uvQuant.fill(static_cast<uint8_t>(q));
        const std::array<float, 64> natural = quantDivisors(scan.yQuant);
        for (int k = 0; k < 64; ++k) {
            scan.yDivisors[k] = scan.uvDivisors[k] = natural[kZigzagToNatural[k]];
        }
        const JpegStepTable table = makeJpegStepTable(scan);
        // The positions differ only in e; one of each is enough.
        std::vector<int> offsets;
        for (int k = 0; k < 64; ++k) {
            const int32_t offset = table.offsets[0][k];
            if (std::find(offsets.begin(), offsets.end(), offset) != offsets.end()) continue;
            offsets.push_back(offset);
            for (int32_t h = 0; h <= 32000; ++h) {
                ASSERT_EQ(static_cast<int32_t>(quantizeJpegStepMagnitude(
                              static_cast<uint32_t>(h), offset, table.multipliers[0][k])),
                          quantizeJpegStep(h, offset, table.factors[0][k]))
                    << "Q " << q << " k " << k << " step " << h;
                ASSERT_EQ(static_cast<int32_t>(quantizeJpegStepMagnitude16(
                              static_cast<uint32_t>(h), table.offsets16[0][k], table.magic16[0][k],
                              table.shift16[0][k])),
                          quantizeJpegStep(h, offset, table.factors[0][k]))
                    << "16-bit, Q " << q << " k " << k << " step " << h;
            }
        }
    }
}

// Steps of blocks for the block coders: the transforms of samples (without escapes), random
// steps (every size, runs of 16 zeros and more, a last value at position 63) and blocks with
// one, two and three runs of 16 zeros before a value; 192 a block.
std::vector<int16_t> codingSteps() {
    std::mt19937 random(11);
    std::vector<int16_t> steps;
    const std::vector<std::array<float, 64>> blocks = hardBlocks();
    std::vector<JpegStepEscape> escapes;
    for (size_t b = 0; b < kSampleBlocks; ++b) {
        int16_t h[64];
        escapes.clear();
        if (toJpegSteps(blocks[b].data(), h, 0, escapes)) continue;
        steps.insert(steps.end(), h, h + 64);
    }
    for (int b = 0; b < 300; ++b) {
        // Up to the largest values of 8-bit samples (below 1024 at a table value of 1).
        const int spread = std::min(4000, 1 << (random() % 13));
        for (int k = 0; k < 64; ++k) {
            const bool zero = b % 3 == 0 ? k % 17 != 0 && k != 63 : random() % 4 == 0;
            steps.push_back(zero ? 0
                                 : static_cast<int16_t>(
                                       static_cast<int>(random() % (2 * spread + 1)) - spread));
        }
    }
    // Runs of exactly 16, 32 and 48 zeros and the longest run, 62, before values large enough
    // not to quantise to 0 at any quality.
    for (const std::vector<int>& at : std::vector<std::vector<int>>{
             {0, 17, 34, 51}, {0, 33, 63}, {0, 49}, {0, 63}, {0, 1, 18, 63}}) {
        for (int c = 0; c < 3; ++c) {
            int16_t h[64] = {};
            for (size_t i = 0; i < at.size(); ++i) h[at[i]] = i % 2 ? -4000 : 3999;
            steps.insert(steps.end(), h, h + 64);
        }
    }
    steps.resize(steps.size() / 192 * 192);
    return steps;
}

// The bits of encodeJpegValueBlock on the blocks of `steps` quantised by `table`, with the DC
// predictors carried from block to block; the quantised values are left in `values`.
std::vector<uint8_t> valueBlockBits(const std::vector<int16_t>& steps, const JpegStepTable& table,
                                    const JpegStepCoding& coding, std::vector<int32_t>& values) {
    values.assign(steps.size(), 0);
    JpegPackedBits bits;
    int32_t predictors[3] = {0, 0, 0};
    for (size_t b = 0; b < steps.size() / 64; ++b) {
        const int c = static_cast<int>(b % 3);
        const int cls = c == 0 ? 0 : 1;
        const uint64_t nonZero =
            quantizeJpegSteps(steps.data() + 64 * b, table.offsets[cls].data(),
                              table.factors[cls].data(), values.data() + 64 * b);
        bits.reserve(kJpegMaxBlockBytes);
        JpegPackedBits::Cursor cursor(bits);
        encodeJpegValueBlock(cursor, values.data() + 64 * b, nonZero, predictors[c], *coding.dc[c],
                             *coding.ac[c]);
        cursor.close();
    }
    bits.finish();
    return {bits.bytes().begin(), bits.bytes().end()};
}

// What a block coder kernel writes for the `count` positions of `input` (three blocks of 64
// each), given in runs of several lengths, as the escaped blocks between them split a row, with
// the DC predictors carried from run to run.
template <typename Kernel, typename Value>
std::vector<uint8_t> bitsInRuns(const Kernel& kernel, const Value* input, size_t count,
                                const JpegStepCoding& coding, std::mt19937& random) {
    JpegPackedBits bits;
    int32_t carried[3] = {0, 0, 0};
    for (size_t first = 0; first < count;) {
        const size_t n = std::min<size_t>(count - first, 1 + random() % 70);
        bits.reserve(n * 3 * kJpegMaxBlockBytes);
        kernel.encode(bits, input + 192 * first, n, coding, carried);
        first += n;
    }
    bits.finish();
    return {bits.bytes().begin(), bits.bytes().end()};
}

// The step block coders write the bits of the value block coder on the blocks' quantised
// values (codingSteps), at qualities from 1 to 100.
class JpegEncoderStepBlocksKernelSets : public test::KernelSetTest<JpegStepBlocksKernels> {};

TEST_P(JpegEncoderStepBlocksKernelSets, WriteTheBlockCodersBits) {
    std::mt19937 random(11);
    const std::vector<int16_t> steps = codingSteps();
    const JpegStandardHuffman& huffman = jpegStandardHuffman();
    std::vector<int32_t> values;
    for (const int quality : {1, 10, 37, 59, 80, 95, 100}) {
        SCOPED_TRACE("q " + std::to_string(quality));
        const JpegQualityTables tables(quality);
        const JpegStepTable table = makeJpegStepTable(tables.scanTables());
        const JpegStepCoding coding{&table,
                                    {&huffman.ydc, &huffman.uvdc, &huffman.uvdc},
                                    {&huffman.yac, &huffman.uvac, &huffman.uvac}};
        const std::vector<uint8_t> expected = valueBlockBits(steps, table, coding, values);
        ASSERT_EQ(bitsInRuns(GetParam().kernels, steps.data(), steps.size() / 192, coding, random),
                  expected);
    }
}

INSTANTIATE_TEST_SUITE_P(, JpegEncoderStepBlocksKernelSets,
                         ::testing::ValuesIn(jpegStepBlocksKernelSets().built()), KernelSetName());

// The value block coders write the bits of encodeJpegValueBlock on the same blocks' quantised
// values.
class JpegEncoderValueBlocksKernelSets : public test::KernelSetTest<JpegValueBlocksKernels> {};

TEST_P(JpegEncoderValueBlocksKernelSets, WriteTheBlockCodersBits) {
    std::mt19937 random(12);
    const std::vector<int16_t> steps = codingSteps();
    const JpegStandardHuffman& huffman = jpegStandardHuffman();
    std::vector<int32_t> values;
    for (const int quality : {1, 10, 37, 59, 80, 95, 100}) {
        SCOPED_TRACE("q " + std::to_string(quality));
        const JpegQualityTables tables(quality);
        const JpegStepTable table = makeJpegStepTable(tables.scanTables());
        const JpegStepCoding coding{nullptr,
                                    {&huffman.ydc, &huffman.uvdc, &huffman.uvdc},
                                    {&huffman.yac, &huffman.uvac, &huffman.uvac}};
        const std::vector<uint8_t> expected = valueBlockBits(steps, table, coding, values);
        ASSERT_EQ(bitsInRuns(GetParam().kernels, values.data(), steps.size() / 192, coding, random),
                  expected);
    }
}

INSTANTIATE_TEST_SUITE_P(, JpegEncoderValueBlocksKernelSets,
                         ::testing::ValuesIn(jpegValueBlocksKernelSets().built()), KernelSetName());

}  // namespace
}  // namespace codec::test
