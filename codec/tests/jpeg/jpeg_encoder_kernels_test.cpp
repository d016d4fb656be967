// The encoder's kernels: tables, colour conversion, forward DCT and quantisation, bit writer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "formats/jpeg/jpeg_encoder_color.h"
#include "formats/jpeg/jpeg_encoder_dct.h"
#include "formats/jpeg/jpeg_encoder_packed_bits.h"
#include "formats/jpeg/jpeg_encoder_steps.h"
#include "formats/jpeg/jpeg_encoder_stuffing.h"
#include "formats/jpeg/jpeg_encoder_tables.h"
#include "jpeg/jpeg_encoder_reference.h"
#include "support/kernel_sets.h"

namespace codec::test {
namespace {

std::array<uint8_t, 64> natural(const std::array<uint8_t, 64>& zigzag) {
    std::array<uint8_t, 64> table{};
    for (int n = 0; n < 64; ++n) table[n] = zigzag[kNaturalToZigzag[n]];
    return table;
}

TEST(JpegEncoderTables, QuantisationScalesWithQuality) {
    EXPECT_EQ(natural(scaledQuantTable(kLuminanceQuantBase, 50)), kLuminanceQuantBase);
    EXPECT_EQ(natural(scaledQuantTable(kChrominanceQuantBase, 50)), kChrominanceQuantBase);
    std::array<uint8_t, 64> ones, max;
    ones.fill(1);
    max.fill(255);
    for (const auto* base : {&kLuminanceQuantBase, &kChrominanceQuantBase}) {
        EXPECT_EQ(scaledQuantTable(*base, 100), ones);
        EXPECT_EQ(scaledQuantTable(*base, 150), ones);
        EXPECT_EQ(scaledQuantTable(*base, 1), max);
        EXPECT_EQ(scaledQuantTable(*base, 0), max);
        EXPECT_EQ(scaledQuantTable(*base, -7), max);
    }
    const auto q80 = natural(scaledQuantTable(kLuminanceQuantBase, 80));
    EXPECT_EQ(std::vector<int>(q80.begin(), q80.begin() + 8),
              (std::vector<int>{6, 4, 4, 6, 10, 16, 20, 24}));
    // Below 50 the scale is floor(5000 / quality): 5000 / 30 = 166, 16 x 166 + 50 = 2706.
    EXPECT_EQ(natural(scaledQuantTable(kLuminanceQuantBase, 30))[0], 27);
}

TEST(JpegEncoderTables, ZigzagAndHuffmanCodes) {
    EXPECT_EQ(kNaturalToZigzag[0], 0);
    EXPECT_EQ(kNaturalToZigzag[1], 1);
    EXPECT_EQ(kNaturalToZigzag[2], 5);
    EXPECT_EQ(kNaturalToZigzag[8], 2);
    EXPECT_EQ(kNaturalToZigzag[63], 63);
    for (const JpegHuffmanDefinition* definition :
         {&kDcLuminanceDefinition, &kAcLuminanceDefinition, &kDcChrominanceDefinition,
          &kAcChrominanceDefinition}) {
        int total = 0;
        for (const uint8_t count : definition->counts) total += count;
        EXPECT_EQ(total, definition->numSymbols);
    }
    const HuffmanTable dc = computeHuffmanTable(kDcLuminanceDefinition);
    EXPECT_EQ(dc.lengths[0], 2);  // 00
    EXPECT_EQ(dc.codes[0], 0);
    EXPECT_EQ(dc.lengths[1], 3);  // 010
    EXPECT_EQ(dc.codes[1], 2);
    EXPECT_EQ(dc.lengths[11], 9);  // 111111110
    EXPECT_EQ(dc.codes[11], 0x1FE);
    const HuffmanTable ac = computeHuffmanTable(kAcLuminanceDefinition);
    EXPECT_EQ(ac.lengths[0x00], 4);  // end of block 1010
    EXPECT_EQ(ac.codes[0x00], 0xA);
    EXPECT_EQ(ac.lengths[0xF0], 11);  // 11111111001
    EXPECT_EQ(ac.codes[0xF0], 0x7F9);
    EXPECT_EQ(ac.lengths[0xFA], 16);
    EXPECT_EQ(ac.codes[0xFA], 0xFFFE);
}

// Every colour kernel gives the plain kernel's samples: on every 8-bit colour, and on rows of
// every length up to 40 and of 3 to 5 bytes a pixel, each row ending its allocation so that a
// read past it is caught.
class JpegEncoderColorKernelSets : public test::KernelSetTest<JpegColorKernels> {};

TEST_P(JpegEncoderColorKernelSets, MatchThePlainConversion) {
    const std::array<int32_t, 2048> table = rgbYuvTable();
    const JpegColorKernels& plain = jpegColorKernelSets().plain().kernels;
    const JpegColorKernels& kernel = GetParam().kernels;
    std::vector<uint8_t> colours(65536 * 3);
    std::vector<int8_t> expected(3 * 65536), actual(3 * 65536);
    for (int r = 0; r < 256; ++r) {
        for (int i = 0; i < 65536; ++i) {
            colours[i * 3] = static_cast<uint8_t>(r);
            colours[i * 3 + 1] = static_cast<uint8_t>(i >> 8);
            colours[i * 3 + 2] = static_cast<uint8_t>(i);
        }
        int8_t* e = expected.data();
        plain.convert(colours.data(), 65536, 3, table.data(), e, e + 65536, e + 131072);
        int8_t* a = actual.data();
        kernel.convert(colours.data(), 65536, 3, table.data(), a, a + 65536, a + 131072);
        ASSERT_EQ(actual, expected) << "red " << r;
    }
    std::mt19937 random(11);
    for (int channels = 3; channels <= 5; ++channels) {
        for (int count = 0; count <= 40; ++count) {
            std::vector<uint8_t> pixels(static_cast<size_t>(count) * channels);
            for (auto& p : pixels) p = random() % 4 == 0 ? 255 : static_cast<uint8_t>(random());
            std::vector<int8_t> want(3 * 40, 7), got(3 * 40, 7);
            plain.convert(pixels.data(), count, channels, table.data(), want.data(),
                          want.data() + 40, want.data() + 80);
            std::fill(got.begin(), got.end(), int8_t{7});
            kernel.convert(pixels.data(), count, channels, table.data(), got.data(),
                           got.data() + 40, got.data() + 80);
            ASSERT_EQ(got, want) << channels << " x " << count;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, JpegEncoderColorKernelSets,
                         ::testing::ValuesIn(jpegColorKernelSets().built()), KernelSetName());

// The transform kernels of every set, and the block functions that the encoder calls.
std::vector<KernelSet<JpegDctKernels>> dctForms() {
    std::vector<KernelSet<JpegDctKernels>> forms(jpegDctKernelSets().built().begin(),
                                                 jpegDctKernelSets().built().end());
    forms.push_back(
        {"selected",
         CpuLevel::plain,
         {[](const int8_t* s, size_t stride, float* z) { forwardDctBlock(s, stride, z); },
          [](const float* c, const float* d, int32_t* z) { return quantizeBlock(c, d, z); },
          [](const int8_t* s, size_t stride, const double* d, int32_t* z) {
              return transformQuantizeBlock(s, stride, d, z);
          },
          [](const int8_t* s, size_t stride, int16_t* h, uint32_t first,
             std::vector<JpegStepEscape>& e) {
              return transformToJpegSteps(s, stride, h, first, e);
          },
          [](const int8_t* s, size_t stride, const double* d, int16_t* z) {
              return transformQuantizeBlock16(s, stride, d, z);
          }}});
    return forms;
}

class JpegEncoderDctKernelSets : public test::KernelSetTest<JpegDctKernels> {};

// The 16-bit one-pass form gives the values and mask of the 32-bit one.
void expectSixteenBitForm(const JpegDctKernels& kernel, const int8_t* samples, size_t stride,
                          const double* divisors, const int32_t expected[64],
                          uint64_t expectedNonZero) {
    int16_t narrow[64];
    std::fill(narrow, narrow + 64, int16_t{12345});
    ASSERT_EQ(kernel.transformQuantize16(samples, stride, divisors, narrow), expectedNonZero);
    ASSERT_EQ(std::vector<int32_t>(narrow, narrow + 64),
              std::vector<int32_t>(expected, expected + 64));
}

// Every vectorised transform and quantisation kernel, and the one-pass form of both, gives the
// reference's bits on random blocks, as do the block functions that the encoder calls.
TEST_P(JpegEncoderDctKernelSets, BlockFormMatchesReference) {
    const JpegDctKernels& kernel = GetParam().kernels;
    std::mt19937 random(42);
    for (int iteration = 0; iteration < 20000; ++iteration) {
        int8_t samples[8 * 11];
        const int range = iteration % 3 == 0 ? 256 : 1 + iteration % 40;
        const int base = static_cast<int>(random() % 256) - 128;
        for (auto& s : samples) {
            s = static_cast<int8_t>(
                std::clamp(base + static_cast<int>(random() % range) - range / 2, -128, 127));
        }
        float block[64], zigzag[64];
        for (int n = 0; n < 64; ++n) block[n] = samples[(n / 8) * 11 + n % 8];
        forwardDctReference(block);
        kernel.dct(samples, 11, zigzag);
        for (int k = 0; k < 64; ++k) {
            ASSERT_EQ(std::memcmp(&zigzag[k], &block[kZigzagToNatural[k]], 4), 0) << iteration;
        }
        const auto divisors =
            quantDivisors(scaledQuantTable(kLuminanceQuantBase, 1 + iteration % 100));
        float zigzagDivisors[64];
        for (int n = 0; n < 64; ++n) zigzagDivisors[kNaturalToZigzag[n]] = divisors[n];
        int32_t expected[64], actual[64];
        quantizeReference(block, divisors.data(), expected);
        const uint64_t nonZero = kernel.quantize(zigzag, zigzagDivisors, actual);
        uint64_t expectedNonZero = 0;
        for (int k = 1; k < 64; ++k) expectedNonZero |= uint64_t{expected[k] != 0} << k;
        ASSERT_EQ(nonZero, expectedNonZero);
        ASSERT_EQ(std::vector<int32_t>(actual, actual + 64),
                  std::vector<int32_t>(expected, expected + 64));
        // The one-pass form, from the samples with divisors in natural order.
        std::fill(actual, actual + 64, 12345);
        ASSERT_EQ(kernel.transformQuantize(samples, 11, widenJpegDivisors(divisors).data(), actual),
                  expectedNonZero);
        ASSERT_EQ(std::vector<int32_t>(actual, actual + 64),
                  std::vector<int32_t>(expected, expected + 64));
        expectSixteenBitForm(kernel, samples, 11, widenJpegDivisors(divisors).data(), expected,
                             expectedNonZero);
    }
}

// The transform and the one-pass transform and quantisation of every kernel give the
// reference's coefficients, values and non-zero mask on blocks chosen for their edges: flat
// blocks, blocks of only 127 and -128, blocks of repeated rows or columns (whose first
// coefficients are exact integers, so that tables of powers of two put them on exact halves) and
// random blocks whose values fall within a hair of a half, at tables of several qualities and
// both kinds, of ones and of powers of two.
TEST_P(JpegEncoderDctKernelSets, TransformQuantizeMatchesReferenceOnRoundingEdges) {
    const JpegDctKernels& kernel = GetParam().kernels;
    constexpr int kStride = 9;
    using Samples = std::array<int8_t, 8 * kStride>;
    std::vector<Samples> edges, pool;
    std::mt19937 random(23);
    for (int v = -128; v <= 127; ++v) edges.emplace_back().fill(static_cast<int8_t>(v));
    for (int i = 0; i < 500; ++i) {
        for (int8_t& s : edges.emplace_back()) s = random() % 2 ? 127 : -128;
    }
    for (int i = 0; i < 2000; ++i) {
        Samples& rows = edges.emplace_back();
        Samples& columns = edges.emplace_back();
        const int spread = i % 2 == 0 ? 256 : 1 + i % 16;
        const int base = static_cast<int>(random() % 256) - 128;
        for (int c = 0; c < 8; ++c) {
            const auto value = static_cast<int8_t>(
                std::clamp(base + static_cast<int>(random() % spread) - spread / 2, -128, 127));
            for (int r = 0; r < 8; ++r) rows[r * kStride + c] = columns[c * kStride + r] = value;
        }
    }
    for (int i = 0; i < 20000; ++i) {
        const int spread = i % 3 == 0 ? 256 : i % 3 == 1 ? 1 + i % 30 : 2;
        const int base = static_cast<int>(random() % 256) - 128;
        for (int8_t& s : pool.emplace_back()) {
            s = static_cast<int8_t>(
                std::clamp(base + static_cast<int>(random() % spread) - spread / 2, -128, 127));
        }
    }
    std::vector<std::array<float, 64>> tables;
    for (const int quality : {10, 50, 80, 95, 100}) {
        tables.push_back(quantDivisors(scaledQuantTable(kLuminanceQuantBase, quality)));
        tables.push_back(quantDivisors(scaledQuantTable(kChrominanceQuantBase, quality)));
    }
    for (const float power : {0.5f, 0.125f, 0.0625f, 1.0f / 128}) tables.emplace_back().fill(power);
    // Each table's own edges: the pool's blocks with a value close to a half.
    for (const std::array<float, 64>& divisors : tables) {
        const std::array<double, 64> wide = widenJpegDivisors(divisors);
        std::vector<Samples> blocks = edges;
        size_t close = 0, halves = 0;
        for (const Samples& samples : pool) {
            float block[64];
            for (int n = 0; n < 64; ++n) block[n] = samples[(n / 8) * kStride + n % 8];
            forwardDctReference(block);
            bool near = false;
            for (int n = 0; n < 64; ++n) {
                const double v = std::abs(static_cast<double>(block[n]) * divisors[n]);
                near |= std::abs(v - std::floor(v) - 0.5) < 1e-3;
            }
            if (near) blocks.push_back(samples);
        }
        for (size_t b = 0; b < blocks.size(); ++b) {
            const int8_t* samples = blocks[b].data();
            float block[64], zigzag[64];
            for (int n = 0; n < 64; ++n) block[n] = samples[(n / 8) * kStride + n % 8];
            forwardDctReference(block);
            kernel.dct(samples, kStride, zigzag);
            for (int k = 0; k < 64; ++k) {
                ASSERT_EQ(std::memcmp(&zigzag[k], &block[kZigzagToNatural[k]], 4), 0) << b;
            }
            int32_t expected[64], actual[64];
            quantizeReference(block, divisors.data(), expected);
            uint64_t expectedNonZero = 0;
            for (int k = 1; k < 64; ++k) expectedNonZero |= uint64_t{expected[k] != 0} << k;
            std::fill(actual, actual + 64, 12345);
            ASSERT_EQ(kernel.transformQuantize(samples, kStride, wide.data(), actual),
                      expectedNonZero)
                << b;
            ASSERT_EQ(std::vector<int32_t>(actual, actual + 64),
                      std::vector<int32_t>(expected, expected + 64))
                << b;
            expectSixteenBitForm(kernel, samples, kStride, wide.data(), expected, expectedNonZero);
            for (int n = 0; n < 64; ++n) {
                const double v = std::abs(static_cast<double>(block[n]) * divisors[n]);
                close += std::abs(v - std::floor(v) - 0.5) < 1e-3;
                halves += v - std::floor(v) == 0.5;
            }
        }
        // The blocks do reach the edges: many values close to a half, and exact halves with the
        // tables of powers of two.
        EXPECT_GT(close, 500u);
        if (divisors[0] == divisors[63]) {
            EXPECT_GT(halves, 500u);
        }
    }
}

// The transform straight to steps gives the steps, escapes (indices, floats and order) and
// result of the plain transform followed by the plain steps, for every kernel: on random
// samples of several spreads, flat blocks, blocks of only 127 and -128, and blocks that escape.
TEST_P(JpegEncoderDctKernelSets, TransformToStepsMatchesTheTwoPasses) {
    const JpegDctKernels& kernel = GetParam().kernels;
    const JpegDctKernel dct = jpegDctKernelSets().plain().kernels.dct;
    const JpegToStepsKernel toSteps = jpegStepKernelSets().plain().kernels.toSteps;
    constexpr int kStride = 11;
    std::vector<std::array<int8_t, 8 * kStride>> blocks;
    std::mt19937 random(17);
    for (int v = -128; v <= 127; ++v) blocks.emplace_back().fill(static_cast<int8_t>(v));
    for (int i = 0; i < 2000; ++i) {
        for (int8_t& s : blocks.emplace_back()) s = random() % 2 ? 127 : -128;
    }
    for (int i = 0; i < 60000; ++i) {
        const int spread = i % 4 == 0 ? 256 : i % 4 == 1 ? 1 + i % 40 : i % 4 == 2 ? 3 : 2;
        const int base = static_cast<int>(random() % 256) - 128;
        for (int8_t& s : blocks.emplace_back()) {
            s = static_cast<int8_t>(
                std::clamp(base + static_cast<int>(random() % spread) - spread / 2, -128, 127));
        }
    }
    std::vector<int16_t> expected(blocks.size() * 64);
    std::vector<JpegStepEscape> expectedEscapes;
    std::vector<bool> expectedEscaped(blocks.size());
    size_t escapedBlocks = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
        alignas(32) float coefficients[64];
        dct(blocks[b].data(), kStride, coefficients);
        expectedEscaped[b] = toSteps(coefficients, expected.data() + 64 * b,
                                     static_cast<uint32_t>(64 * b), expectedEscapes);
        escapedBlocks += expectedEscaped[b];
    }
    // Enough blocks escape, some with more than one coefficient.
    ASSERT_GT(escapedBlocks, 100u);
    ASSERT_GT(expectedEscapes.size(), escapedBlocks);
    std::vector<int16_t> steps(blocks.size() * 64, 12345);
    std::vector<JpegStepEscape> escapes;
    for (size_t b = 0; b < blocks.size(); ++b) {
        ASSERT_EQ(kernel.transformSteps(blocks[b].data(), kStride, steps.data() + 64 * b,
                                        static_cast<uint32_t>(64 * b), escapes),
                  expectedEscaped[b])
            << b;
    }
    ASSERT_EQ(steps, expected);
    ASSERT_EQ(escapes.size(), expectedEscapes.size());
    for (size_t e = 0; e < escapes.size(); ++e) {
        ASSERT_EQ(escapes[e].index, expectedEscapes[e].index) << e;
        ASSERT_EQ(std::memcmp(&escapes[e].value, &expectedEscapes[e].value, 4), 0) << e;
    }
}

// Rounding is half away from zero, in double precision.
TEST_P(JpegEncoderDctKernelSets, QuantisationRoundsHalfAwayFromZero) {
    float block[64] = {}, divisors[64], zigzag[64];
    for (auto& d : divisors) d = 0.5f;
    block[0] = 3;     // 1.5 -> 2
    block[1] = -3;    // -1.5 -> -2
    block[8] = 0.9f;  // 0.45 -> 0
    block[2] = -1;    // -0.5 -> -1
    int32_t expected[64], actual[64];
    quantizeReference(block, divisors, expected);
    for (int k = 0; k < 64; ++k) zigzag[k] = block[kZigzagToNatural[k]];
    EXPECT_EQ(expected[0], 2);
    EXPECT_EQ(expected[1], -2);
    EXPECT_EQ(expected[2], 0);
    EXPECT_EQ(expected[5], -1);
    const JpegDctKernels& kernel = GetParam().kernels;
    kernel.quantize(zigzag, divisors, actual);
    EXPECT_EQ(std::vector<int32_t>(actual, actual + 64),
              std::vector<int32_t>(expected, expected + 64));
}

INSTANTIATE_TEST_SUITE_P(, JpegEncoderDctKernelSets, ::testing::ValuesIn(dctForms()),
                         KernelSetName());

// Bits packed without stuffing, in parts appended to one another (through the single puts and
// the block coder's add and flush) and then stuffed, against the byte-at-a-time writer: random
// codes, many 0xFF bytes, fill bits that do and do not complete a byte. The stuffed length is
// the packed length and its 0xFF bytes, with every counting kernel.
TEST(JpegEncoderBitWriter, PackedPartsStuffedMatchByteAtATimeWriter) {
    std::mt19937 random(5);
    for (int iteration = 0; iteration < 400; ++iteration) {
        ReferenceBitWriter direct;
        std::vector<JpegPackedBits> parts(1 + random() % 4);
        for (JpegPackedBits& part : parts) {
            const int count = static_cast<int>(random() % 80);
            for (int i = 0; i < count; ++i) {
                const int n = 1 + static_cast<int>(random() % 32);
                const uint32_t bits = random() % 4 == 0 ? 0xFFFFFFFFu >> (32 - n)
                                                        : random() & (0xFFFFFFFFu >> (32 - n));
                direct.writeBits(bits, n);
                if (i % 2 == 0) {
                    part.put(bits, n);
                } else {
                    part.reserve(16);
                    JpegPackedBits::Cursor cursor(part);
                    cursor.add(bits, n);
                    cursor.flush();
                    cursor.close();
                }
            }
        }
        JpegPackedBits joined = parts.front();
        for (size_t p = 1; p < parts.size(); ++p) joined.append(parts[p]);
        joined.finish();
        direct.finish();
        OutputBuffer stuffed(true);
        writeJpegStuffed(stuffed, joined.bytes());
        ASSERT_EQ(stuffed.takeBytes(), direct.bytes) << iteration;
        for (const KernelSet<JpegStuffingKernels>& set : jpegStuffingKernelSets().all()) {
            ASSERT_EQ(joined.length() + set.kernels.count(joined.bytes().data(), joined.length()),
                      direct.bytes.size())
                << set.name << " " << iteration;
        }
    }
}

TEST(JpegEncoderBitWriter, FillBitsOnlyForAPartialByte) {
    const auto stuffed = [](uint32_t bits, int n) {
        JpegPackedBits packed;
        packed.put(bits, n);
        packed.finish();
        OutputBuffer out(true);
        writeJpegStuffed(out, packed.bytes());
        return out.takeBytes();
    };
    EXPECT_EQ(stuffed(0xAB, 8), (std::vector<uint8_t>{0xAB}));
    EXPECT_EQ(stuffed(0x5, 3), (std::vector<uint8_t>{0xBF}));         // 101 + 11111
    EXPECT_EQ(stuffed(0x7F, 7), (std::vector<uint8_t>{0xFF, 0x00}));  // 1111111 + 1, stuffed
}

}  // namespace
}  // namespace codec::test
