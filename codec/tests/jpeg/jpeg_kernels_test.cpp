#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "formats/jpeg/jpeg_color.h"
#include "formats/jpeg/jpeg_data.h"
#include "formats/jpeg/jpeg_huffman.h"
#include "formats/jpeg/jpeg_quantize_io.h"
#include "support/kernel_sets.h"

namespace codec {
namespace {

using test::KernelSetName;

std::shared_ptr<const JpegHuffmanTable> build(std::array<uint8_t, 16> counts,
                                              std::vector<uint8_t> values) {
    return buildHuffmanTable(counts, values);
}

TEST(JpegHuffman, CanonicalTreesAndTheirLookup) {
    // Two codes of length 1 fill the code space: the second would be all 1 bits.
    EXPECT_THROW(build({2}, {1, 2}), std::runtime_error);
    // Fewer symbols than codes.
    EXPECT_THROW(build({1, 1}, {1}), std::runtime_error);
    // "0", "100", "101": accepted; the lookup gives length and symbol for 9-bit prefixes.
    const auto t = build({1, 0, 2}, {7, 8, 9});
    for (int i = 0; i < 256; ++i) EXPECT_EQ(t->lookup[i], (1 << 8) | 7) << i;
    for (int i = 256; i < 320; ++i) EXPECT_EQ(t->lookup[i], (3 << 8) | 8) << i;
    for (int i = 320; i < 384; ++i) EXPECT_EQ(t->lookup[i], (3 << 8) | 9) << i;
    for (int i = 384; i < 512; ++i) EXPECT_EQ(t->lookup[i], 0) << i;  // "11": no code
    // No codes at all: a root without children.
    const auto empty = build({}, {});
    EXPECT_EQ(empty->nodes[0].child[0], 0);
    EXPECT_EQ(empty->nodes[0].child[1], 0);
    // A 10-bit code is found by the tree, not the lookup: 9 codes of length 1..9 would overflow,
    // so take one code of each length 1 to 10 ("0", "10", ..., "1111111110").
    std::array<uint8_t, 16> counts{};
    std::vector<uint8_t> values;
    for (int l = 0; l < 10; ++l) {
        counts[l] = 1;
        values.push_back(static_cast<uint8_t>(l));
    }
    const auto deep = build(counts, values);
    EXPECT_EQ(deep->lookup[0b111111110], (9 << 8) | 8);
    EXPECT_EQ(deep->lookup[0b111111111], 0);
}

// Every value entry against the tree walked bit by bit: the code that the looked-at bits begin
// with and, where they fit behind it, its value bits; random codes with random symbols.
TEST(JpegHuffman, ValueEntriesAreTheTreesCodesAndValueBits) {
    constexpr int kBits = JpegHuffmanTable::kValueBits;
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        // Codes of lengths 1 to 16 while the code space lasts (the all-1 code left out).
        std::array<uint8_t, 16> counts{};
        std::vector<uint8_t> values;
        int64_t room = 1 << 16;  // in units of 16-bit codes
        for (int l = 1; l <= 16; ++l) {
            const int64_t unit = int64_t{1} << (16 - l);
            const auto most = static_cast<int>(std::min<int64_t>((room - 1) / unit, 6));
            counts[static_cast<size_t>(l - 1)] = static_cast<uint8_t>(rng() % (most + 1));
            room -= counts[static_cast<size_t>(l - 1)] * unit;
            for (int j = 0; j < counts[static_cast<size_t>(l - 1)]; ++j) {
                values.push_back(static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng()));
            }
        }
        const auto t = build(counts, values);
        for (int i = 0; i < (1 << kBits); ++i) {
            int32_t node = 0;
            int length = 0, symbol = -1;
            while (length < kBits) {
                const int32_t child =
                    t->nodes[static_cast<size_t>(node)].child[(i >> (kBits - 1 - length)) & 1];
                ++length;
                if (child == 0) break;
                if (JpegHuffmanTable::isLeaf(child)) {
                    symbol = JpegHuffmanTable::leafValue(child);
                    break;
                }
                node = child;
            }
            JpegHuffmanTable::AcValue ac;
            JpegHuffmanTable::DcValue dc;
            if (symbol >= 0) {
                const int size = symbol & 15;
                auto valueOf = [&](int n) {
                    const int bits = (i >> (kBits - length - n)) & ((1 << n) - 1);
                    return bits >= (1 << (n - 1)) ? bits : bits - (1 << n) + 1;
                };
                if (size > 0 && length + size <= kBits) {
                    ac = {static_cast<uint8_t>(length + size), static_cast<uint8_t>(symbol >> 4),
                          static_cast<int16_t>(valueOf(size))};
                } else if (symbol == 0) {
                    ac = {static_cast<uint8_t>(length), JpegHuffmanTable::AcValue::kEndOfBlock, 0};
                }
                if (symbol <= 15 && length + symbol <= kBits) {
                    dc = {static_cast<uint8_t>(length + symbol),
                          static_cast<int16_t>(symbol == 0 ? 0 : valueOf(symbol))};
                }
            }
            const auto& gotAc = t->acValues[static_cast<size_t>(i)];
            const auto& gotDc = t->dcValues[static_cast<size_t>(i)];
            ASSERT_EQ(gotAc.length, ac.length) << round << " " << i;
            ASSERT_EQ(gotAc.run, ac.run) << round << " " << i;
            ASSERT_EQ(gotAc.value, ac.value) << round << " " << i;
            ASSERT_EQ(gotDc.length, dc.length) << round << " " << i;
            ASSERT_EQ(gotDc.value, dc.value) << round << " " << i;
        }
    }
}

TEST(JpegHuffman, ZigZagTable) {
    const uint8_t first[] = {0, 1, 8, 16, 9, 2, 3, 10};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(dctZigZag[k], first[k]);
    EXPECT_EQ(dctZigZag[62], 62);
    EXPECT_EQ(dctZigZag[63], 63);
    for (int k = 64; k < 80; ++k) EXPECT_EQ(dctZigZag[k], 63);  // runs past the block's end
}

// The inverse transform written out plainly, as the reference for the kernel.
void referenceIdct(const int16_t* table, const int16_t* coef, uint8_t* out) {
    int64_t w[64];
    for (int i = 0; i < 64; ++i) w[i] = static_cast<int32_t>(int64_t{coef[i]} * table[i]);
    auto pass = [](int64_t* x, int step, int shift, int64_t odd, int dcShift) {
        int64_t v[8];
        for (int i = 0; i < 8; ++i) v[i] = x[i * step];
        bool acZero = true;
        for (int i = 1; i < 8; ++i) acZero = acZero && v[i] == 0;
        int64_t y[8];
        if (acZero) {
            for (auto& r : y) r = (5793 * v[0] + (int64_t{1} << (dcShift - 1))) >> dcShift;
        } else {
            const int64_t rnd = int64_t{1} << (shift - 1);
            auto h = [](int64_t a, int64_t b) { return (a + b + 1) >> 1; };
            const int64_t a0 = (5793 * v[0] + rnd) >> shift, a1 = (5793 * v[4] + rnd) >> shift;
            const int64_t a2 = (3784 * v[2] + 1567 * v[6] + rnd) >> shift;
            const int64_t a3 = (1567 * v[2] - 3784 * v[6] + rnd) >> shift;
            const int64_t a4 = (2896 * v[1] - 2896 * v[7] + rnd) >> shift;
            const int64_t a7 = (2896 * v[1] + 2896 * v[7] + rnd) >> shift;
            const int64_t p3 = odd * v[3], p5 = odd * v[5];
            const int64_t e0 = h(a0, a1), e1 = h(a0, -a1), e4 = h(a4, p5), e6 = h(a4, -p5),
                          e7 = h(a7, p3), e5 = h(a7, -p3);
            const int64_t f0 = h(e0, a2), f3 = h(e0, -a2), f1 = h(e1, a3), f2 = h(e1, -a3);
            const int64_t g7 = (2276 * e4 + 3406 * e7 + 2048) >> 12;
            const int64_t g4 = (3406 * e4 - 2276 * e7 + 2048) >> 12;
            const int64_t g6 = (799 * e5 + 4017 * e6 + 2048) >> 12;
            const int64_t g5 = (4017 * e5 - 799 * e6 + 2048) >> 12;
            y[0] = f0 + g7, y[7] = f0 - g7, y[1] = f1 + g6, y[6] = f1 - g6;
            y[2] = f2 + g5, y[5] = f2 - g5, y[3] = f3 + g4, y[4] = f3 - g4;
        }
        for (int i = 0; i < 8; ++i) x[i * step] = static_cast<int32_t>(y[i]);
    };
    for (int r = 0; r < 8; ++r) pass(w + r * 8, 1, 8, 16, 10);
    for (int c = 0; c < 8; ++c) pass(w + c, 8, 12, 1, 14);
    for (int i = 0; i < 64; ++i) {
        const int64_t v = 128 + ((w[i] + 8) >> 4);
        out[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

class JpegIdctKernelSets : public test::KernelSetTest<JpegInverseKernels> {};

TEST_P(JpegIdctKernelSets, MatchTheArithmeticAndClamp) {
    int16_t table[64];
    int16_t coef[64];
    int32_t work[64];
    uint8_t out[8 * 12];
    uint8_t expected[64];
    const JpegInverseKernels& kernel = GetParam().kernels;
    std::mt19937 rng(5);
    for (int round = 0; round < 7000; ++round) {
        const int kind = round % 7;
        for (int i = 0; i < 64; ++i) {
            table[i] = static_cast<int16_t>(1 + rng() % (kind == 3                ? 32767
                                                         : kind == 4 || kind == 6 ? 4
                                                         : kind == 5              ? 2
                                                                                  : 99));
            coef[i] = 0;
        }
        // DC only; a few low terms; a dense block; extremes that wrap inside the passes;
        // dense at the vector kernels' limit (and past it); single rows and columns, so
        // that some passes take their DC value and others not; dense at the limit in the
        // left half, the upper half or the upper left quarter only.
        const int terms = kind == 0   ? 1
                          : kind == 1 ? 1 + static_cast<int>(rng() % 6)
                          : kind == 5 ? static_cast<int>(rng() % 12)
                                      : 64;
        for (int t = 0; t < terms; ++t) {
            int i = kind == 2 || kind == 3 || kind == 4 || kind == 6
                        ? t
                        : static_cast<int>(rng() % (t == 0 ? 1 : 20));
            if (kind == 5)
                i = round % 12 < 6 ? (round / 6) % 8 * 8 + static_cast<int>(rng() % 8)
                                   : static_cast<int>(rng() % 8) * 8 + (round / 6) % 8;
            if (kind == 6) {
                const int region = round / 7 % 3;
                if ((region != 1 && i % 8 >= 4) || (region != 0 && i / 8 >= 4)) continue;
            }
            const bool limit = kind == 4 || kind == 6;
            const int range = kind == 3 ? 65536 : limit ? 2 * (4096 / table[i] + 2) : 512;
            coef[i] = static_cast<int16_t>(static_cast<int>(rng() % range) - range / 2);
            if (limit && rng() % 2 == 0) {
                coef[i] = static_cast<int16_t>((rng() % 2 ? 1 : -1) * (4096 / table[i]));
            }
        }
        kernel.inverse(table, coef, 1, out, 12, work);
        referenceIdct(table, coef, expected);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                ASSERT_EQ(out[y * 12 + x], expected[y * 8 + x]) << round << " " << x << "," << y;
            }
        }
    }
    // A DC term far above or below the range saturates every sample.
    int16_t ones[64];
    std::fill(std::begin(ones), std::end(ones), int16_t{1});
    std::fill(std::begin(coef), std::end(coef), int16_t{0});
    coef[0] = 30000;
    quantizeAndInverse(ones, coef, out, 8, work);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[63], 255);
    coef[0] = -30000;
    quantizeAndInverse(ones, coef, out, 8, work);
    EXPECT_EQ(out[27], 0);
}

TEST_P(JpegIdctKernelSets, RowOfBlocksTransformsEachBlock) {
    // Nine blocks side by side in one call: DC only, a few low terms, dense, beyond the vector
    // kernels' range, and the upper left quarter only, in turn; each as the reference gives it,
    // and nothing written past the row.
    constexpr int kBlocks = 9;
    constexpr int kStride = kBlocks * 8 + 5;
    int16_t table[64];
    std::vector<int16_t> coef(64 * kBlocks);
    int32_t work[64];
    std::vector<uint8_t> out(8 * kStride);
    uint8_t expected[64];
    std::mt19937 rng(9);
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 64; ++i) table[i] = static_cast<int16_t>(1 + rng() % 60);
        for (int b = 0; b < kBlocks; ++b) {
            int16_t* block = coef.data() + 64 * b;
            const int kind = (b + round) % 5;
            for (int i = 0; i < 64; ++i) {
                const bool used = kind == 0   ? i == 0
                                  : kind == 1 ? i < 10 && rng() % 3 == 0
                                  : kind == 4 ? i % 8 < 4 && i / 8 < 4
                                              : true;
                const int range = kind == 3 ? 4000 : 200;
                block[i] = used ? static_cast<int16_t>(static_cast<int>(rng() % range) - range / 2)
                                : int16_t{0};
            }
        }
        std::fill(out.begin(), out.end(), uint8_t{7});
        GetParam().kernels.inverse(table, coef.data(), kBlocks, out.data(), kStride, work);
        for (int b = 0; b < kBlocks; ++b) {
            referenceIdct(table, coef.data() + 64 * b, expected);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    ASSERT_EQ(out[static_cast<size_t>(y * kStride + b * 8 + x)],
                              expected[y * 8 + x])
                        << round << " block " << b << " " << x << "," << y;
                }
            }
        }
        for (int y = 0; y < 8; ++y) {
            for (int x = kBlocks * 8; x < kStride; ++x) {
                ASSERT_EQ(out[static_cast<size_t>(y * kStride + x)], 7);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, JpegIdctKernelSets, ::testing::ValuesIn(jpegInverseKernelSets().built()),
                         KernelSetName());

class JpegYccKernelSets : public test::KernelSetTest<JpegYccKernels> {};

TEST_P(JpegYccKernelSets, MatchThePlainConversion) {
    // Every (Y, Cb, Cr): a row of Y = 0..255 for each chroma pair; then short and odd widths.
    std::vector<uint8_t> y(256);
    std::vector<uint8_t> cb(256);
    std::vector<uint8_t> cr(256);
    std::vector<uint8_t> expected(3 * 256);
    std::vector<uint8_t> got(3 * 256);
    for (int i = 0; i < 256; ++i) y[i] = static_cast<uint8_t>(i);
    const JpegYccKernels& k = GetParam().kernels;
    for (int b = 0; b < 256; ++b) {
        for (int r = 0; r < 256; ++r) {
            std::fill(cb.begin(), cb.end(), static_cast<uint8_t>(b));
            std::fill(cr.begin(), cr.end(), static_cast<uint8_t>(r));
            jpegYccRowPlain(y.data(), cb.data(), cr.data(), expected.data(), 256);
            k.ycc(y.data(), cb.data(), cr.data(), got.data(), 256);
            ASSERT_EQ(got, expected) << "cb " << b << " cr " << r;
        }
    }
    std::mt19937 rng(3);
    for (int width = 1; width <= 70; ++width) {
        for (int i = 0; i < width; ++i) {
            y[i] = static_cast<uint8_t>(rng());
            cb[i] = static_cast<uint8_t>(rng());
            cr[i] = static_cast<uint8_t>(rng());
        }
        std::fill(expected.begin(), expected.end(), uint8_t{7});
        jpegYccRowPlain(y.data(), cb.data(), cr.data(), expected.data(), width);
        std::fill(got.begin(), got.end(), uint8_t{7});  // nothing past the row is written
        k.ycc(y.data(), cb.data(), cr.data(), got.data(), width);
        ASSERT_EQ(got, expected) << "width " << width;
    }
}

TEST_P(JpegYccKernelSets, HalfWidthChromaConvertsAsItsReplicatedRow) {
    const JpegYccKernels& k = GetParam().kernels;
    // Every kernel's conversion from chroma at half width against the plain conversion of the
    // chroma replicated first, at every width up to 75 (whole vectors and tails, odd widths).
    std::mt19937 rng(5);
    for (int width = 1; width <= 75; ++width) {
        const size_t half = static_cast<size_t>(width + 1) / 2;
        std::vector<uint8_t> y(static_cast<size_t>(width)), cb(half), cr(half);
        for (auto* v : {&y, &cb, &cr}) {
            for (auto& b : *v) b = static_cast<uint8_t>(rng());
        }
        std::vector<uint8_t> wideCb(static_cast<size_t>(width)), wideCr(wideCb.size());
        for (int x = 0; x < width; ++x) {
            wideCb[static_cast<size_t>(x)] = cb[static_cast<size_t>(x) / 2];
            wideCr[static_cast<size_t>(x)] = cr[static_cast<size_t>(x) / 2];
        }
        std::vector<uint8_t> expected(3 * 80, 7);
        jpegYccRowPlain(y.data(), wideCb.data(), wideCr.data(), expected.data(), width);
        std::vector<uint8_t> got(3 * 80, 7);  // nothing past the row is written
        k.yccHalf(y.data(), cb.data(), cr.data(), got.data(), width);
        ASSERT_EQ(got, expected) << "width " << width;
    }
    // Every (Cb, Cr) pair, with chroma terms that are computed once per sample: for each Cr a
    // row of 512 pixels whose chroma samples take every Cb.
    std::vector<uint8_t> y(512), cb(256), cr(256), wideCb(512), wideCr(512);
    std::vector<uint8_t> expected(3 * 512), got(3 * 512);
    for (int r = 0; r < 256; ++r) {
        for (int x = 0; x < 512; ++x) {
            y[static_cast<size_t>(x)] = static_cast<uint8_t>(rng());
            wideCb[static_cast<size_t>(x)] = cb[static_cast<size_t>(x) / 2] =
                static_cast<uint8_t>((x / 2 + r) % 256);
            wideCr[static_cast<size_t>(x)] = cr[static_cast<size_t>(x) / 2] =
                static_cast<uint8_t>(r);
        }
        jpegYccRowPlain(y.data(), wideCb.data(), wideCr.data(), expected.data(), 512);
        k.yccHalf(y.data(), cb.data(), cr.data(), got.data(), 512);
        ASSERT_EQ(got, expected) << "cr " << r;
    }
}

TEST_P(JpegYccKernelSets, ReplicationThenConversionIsTheSampledRow) {
    const JpegYccKernels& k = GetParam().kernels;
    // Every kernel's replication by 2 and 4 at odd and even widths, and the common path
    // (replicate, then convert) against the row kernel that reads x >> shift directly, for
    // every combination of shifts.
    std::mt19937 rng(4);
    std::vector<uint8_t> planes[3];
    for (auto& p : planes) {
        p.resize(80);
        for (auto& v : p) v = static_cast<uint8_t>(rng());
    }
    std::vector<uint8_t> scratch(80);
    for (int width = 1; width <= 75; ++width) {
        for (int shift = 1; shift <= 2; ++shift) {
            std::vector<uint8_t> out(80, 7);
            k.replicate(planes[0].data(), out.data(), width, shift, scratch.data());
            for (int x = 0; x < 80; ++x) {
                ASSERT_EQ(out[x], x < width ? planes[0][x >> shift] : 7)
                    << "width " << width << " shift " << shift << " x " << x;
            }
        }
    }
    for (int shifts = 0; shifts < 27; ++shifts) {
        const int s[3] = {shifts % 3, shifts / 3 % 3, shifts / 9};
        for (int width : {1, 2, 5, 16, 33, 64}) {
            JpegColorRow row{};
            std::vector<uint8_t> expected(3 * 64);
            row.out = expected.data();
            row.xStep = 3;
            row.width = width;
            std::vector<uint8_t> full[3];
            for (int i = 0; i < 3; ++i) {
                row.lines[i] = planes[i].data();
                row.shifts[i] = s[i];
                full[i].resize(64);
                if (s[i] == 0) {
                    std::copy(planes[i].begin(), planes[i].begin() + 64, full[i].begin());
                } else {
                    jpegReplicateRow(planes[i].data(), full[i].data(), width, s[i], scratch.data());
                }
            }
            jpegYCbCrRow(row);
            std::vector<uint8_t> got(3 * 64);
            jpegYccRow(full[0].data(), full[1].data(), full[2].data(), got.data(), width);
            ASSERT_EQ(got, expected) << "shifts " << shifts << " width " << width;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, JpegYccKernelSets, ::testing::ValuesIn(jpegYccKernelSets().built()),
                         KernelSetName());

}  // namespace
}  // namespace codec
