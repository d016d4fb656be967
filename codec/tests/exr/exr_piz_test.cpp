// PIZ's Huffman stage on hand-made streams (its tail rules above all), the value table, and the
// block checks through the decoder. The wavelet and whole blocks are checked bit for bit
// against real files in the conformance test.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "exr_test_util.h"
#include "formats/exr/exr_compressor.h"
#include "formats/exr/exr_huffman.h"
#include "formats/exr/exr_piz_compressor.h"
#include "formats/exr/exr_unpredict.h"
#include "formats/exr/exr_wavelet.h"
#include "formats/exr_decoder.h"
#include "support/expect_failure.h"
#include "support/kernel_sets.h"
#include "util/image_exception.h"

namespace codec {
namespace {

using test::Bytes;

// MSB-first bit packing of (value, bits) fields, padded with zeros to whole bytes.
Bytes packBits(const std::vector<std::pair<uint64_t, int>>& fields) {
    Bytes out;
    uint64_t acc = 0;
    int n = 0;
    for (auto [value, bits] : fields) {
        // Fewer than 8 bits are pending between fields, and what lies above them has been written
        // already, so the byte cast may cut it off. A value has to fit its width or it would spill
        // into the field before it. Three lengths of 2 at six bits each (000010 three times) come
        // out as 08 20 80.
        acc = (acc << bits) | value;
        n += bits;
        while (n >= 8) {
            out.push_back(static_cast<uint8_t>(acc >> (n - 8)));
            n -= 8;
        }
    }
    if (n > 0) out.push_back(static_cast<uint8_t>(acc << (8 - n)));
    return out;
}

Bytes huffman(uint32_t im, uint32_t iM, const Bytes& table, uint32_t nBits, const Bytes& stream) {
    test::LeWriter w;
    // Five words make the 20-byte header; iM is the last symbol and also the run symbol. nBits is
    // the stream's bit count without padding and is written unchecked, so a case can claim more
    // bits than it supplies.
    w.u32(im).u32(iM).u32(static_cast<uint32_t>(table.size())).u32(nBits).u32(0);
    return w.raw(table).raw(stream).bytes;
}

// Reduces a decode to one comparable string. The output has exactly nRaw places, which is the
// length the stream must hit, and `values` is left alone unless decoding succeeds.
std::string outcome(const Bytes& compressed, size_t nRaw, std::vector<uint16_t>* values = nullptr) {
    std::vector<uint16_t> out(nRaw);
    try {
        ExrHuffman::uncompress(compressed, out);
    } catch (const ImageException& e) {
        return e.what();
    } catch (const std::exception&) {
        return "failure";
    }
    if (values) *values = out;
    return "ok";
}

TEST(ExrHuffmanTest, DecodesAndRejectsStreams) {
    // Symbols 0, 1, 2 of length 2: codes 00, 01, 10; 2 (the largest) is the run symbol.
    const Bytes lengths = packBits({{2, 6}, {2, 6}, {2, 6}});
    struct Case {
        const char* name;
        Bytes compressed;
        size_t nRaw;
        std::string expected;
        std::vector<uint16_t> values = {};
    };
    // In the first case 00 gives the value 0, 10 announces a run and the 8-bit count 3 repeats the
    // 0 three more times: 12 bits for 4 values. The failing cases include 17 claimed bits over 2
    // bytes, and three codes of length 1 where one bit can tell just two apart.
    const std::vector<Case> cases = {
        {"value then run of 3",
         huffman(0, 2, lengths, 12, packBits({{0, 2}, {2, 2}, {3, 8}})),
         4,
         "ok",
         {0, 0, 0, 0}},
        {"tail only",
         huffman(0, 2, lengths, 6, packBits({{1, 2}, {1, 2}, {1, 2}})),
         3,
         "ok",
         {1, 1, 1}},
        {"tail code longer than the bits left", huffman(0, 2, lengths, 1, {0}), 1,
         "Error in Huffman-encoded data (invalid code)."},
        {"run count past the stream", huffman(0, 2, lengths, 4, packBits({{0, 2}, {2, 2}})), 2,
         "Error in Huffman-encoded data (invalid code)."},
        {"run before any value", huffman(0, 2, lengths, 10, packBits({{2, 2}, {1, 8}})), 1,
         "failure"},
        {"longer than expected", huffman(0, 2, lengths, 6, packBits({{1, 2}, {1, 2}, {1, 2}})), 2,
         "Error in Huffman-encoded data (decoded data are longer than expected)."},
        {"shorter than expected", huffman(0, 2, lengths, 6, packBits({{1, 2}, {1, 2}, {1, 2}})), 4,
         "Error in Huffman-encoded data (decoded data are shorter than expected)."},
        {"slot 11 is empty", huffman(0, 2, lengths, 2, packBits({{3, 2}})), 1,
         "Error in Huffman-encoded data (invalid code)."},
        {"no bytes, no values", {}, 0, "ok"},
        {"no bytes, values expected", {}, 1, "Incomplete huffman data"},
        {"im 65536 is accepted", huffman(65536, 65536, packBits({{1, 6}}), 0, {}), 0, "ok"},
        {"im 65537", huffman(65537, 65537, {}, 0, {}), 1, "Invalid huffman table size"},
        {"bits beyond the bytes", huffman(0, 2, lengths, 17, {0, 0}), 1,
         "Error in header for Huffman-encoded data (invalid number of bits)."},
        {"zero run past the last symbol", huffman(0, 2, packBits({{62, 6}}), 0, {}), 0,
         "Error in Huffman-encoded data (code table is longer than expected)."},
        {"code table cut short", huffman(0, 100, packBits({{2, 6}}), 0, {}), 0,
         "Error in Huffman-encoded data (unexpected end of code table data)."},
        {"three codes of length 1", huffman(0, 2, packBits({{1, 6}, {1, 6}, {1, 6}}), 0, {}), 0,
         "Error in Huffman-encoded data (invalid code table entry)."},
        // 63 with count 0 marks six zero lengths; symbols 6 and 7 get the codes 0 and 1.
        {"long zero run",
         huffman(0, 7, packBits({{63, 6}, {0, 8}, {1, 6}, {1, 6}}), 3, {0}),
         3,
         "ok",
         {6, 6, 6}},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> values;
        EXPECT_EQ(outcome(c.compressed, c.nRaw, &values), c.expected) << c.name;
        if (c.expected == "ok") {
            EXPECT_EQ(values, c.values) << c.name;
        }
    }
}

// A block of random codes for the symbols 100..120 (120 is the run symbol), with lengths
// 1..20 and 20, so a complete code with six codes of more than 14 bits. Codes are assigned as
// the stage assigns them: from length 58 down, each length's in symbol order. Short codes come
// up most often, so that the multi-code slots are used. `values` gets what the block holds.
Bytes randomBlock(std::mt19937& rng, size_t tokens, std::vector<uint16_t>& values) {
    constexpr uint32_t im = 100;
    constexpr uint32_t rlc = 120;
    // Lengths 1 to 20 leave 2^-20 of the code space free and the second 20 takes it, so no bit
    // pattern is without a symbol. The shuffle also decides how long the run symbol's code is.
    std::vector<int> lengths(21);
    for (int i = 0; i < 20; ++i) lengths[static_cast<size_t>(i)] = i + 1;
    lengths[20] = 20;
    std::shuffle(lengths.begin(), lengths.end(), rng);
    uint64_t start[59] = {};
    uint64_t count[59] = {};
    for (int l : lengths) ++count[l];
    // Halving the end of one length's codes gives the first free prefix of the next shorter
    // length. Length 20 starts at 0 and has two codes, so length 19 starts at (0 + 2) >> 1 = 1,
    // and (1 + 1) >> 1 = 1 repeats down to length 1. The one-bit code is therefore 1, and the two
    // longest are 0 and 1 in 20 bits.
    for (uint64_t c = 0, l = 58; l > 0; --l) {
        const uint64_t next = (c + count[l]) >> 1;
        start[l] = c;
        c = next;
    }
    std::vector<uint64_t> codes(21);
    for (size_t i = 0; i < 21; ++i) codes[i] = start[lengths[i]]++;
    std::vector<std::pair<uint64_t, int>> table;
    // Every symbol has a code, so no zero runs are needed and the table takes 21 × 6 = 126 bits,
    // padded to 16 bytes. LoopsEqualPlain relies on that size.
    for (int l : lengths) table.emplace_back(static_cast<uint32_t>(l), 6);
    std::vector<std::pair<uint64_t, int>> stream;
    uint64_t nBits = 0;
    const auto put = [&](uint64_t value, int bits) {
        stream.emplace_back(value, bits);
        nBits += static_cast<uint64_t>(bits);
    };
    values.clear();
    for (size_t t = 0; t < tokens; ++t) {
        size_t i = rng() % 21;
        // Three tokens in four take a symbol with a code of 1 to 4 bits; each of these lengths
        // occurs, so the search finds one. The rest are drawn evenly from all 21 symbols, which
        // brings in the long codes.
        if (rng() % 4 != 0) {
            i = static_cast<size_t>(std::find(lengths.begin(), lengths.end(), 1 + rng() % 4) -
                                    lengths.begin());
        }
        // A run repeats the value before it, so a run symbol drawn before any value is skipped.
        // The block may then hold fewer than `tokens` tokens.
        if (i + im == rlc && values.empty()) continue;
        put(codes[i], lengths[i]);
        if (i + im == rlc) {
            const uint32_t n = rng() % 16 == 0 ? rng() % 256 : rng() % 4;
            put(n, 8);
            values.insert(values.end(), n, values.back());
        } else {
            values.push_back(static_cast<uint16_t>(i + im));
        }
    }
    return huffman(im, rlc, packBits(table), static_cast<uint32_t>(nBits), packBits(stream));
}

// Fresh tables for each call keep anything from an earlier block or loop out of the result. Other
// exceptions keep their text behind "other: ", so the loops have to agree on the kind and wording
// of a failure.
std::string loopOutcome(ExrHuffman::Loop loop, const Bytes& compressed, size_t nRaw,
                        std::vector<uint16_t>& values) {
    values.assign(nRaw, 0);
    ExrHuffmanTables tables;
    try {
        ExrHuffman::uncompress(compressed, values, tables, loop);
    } catch (const ImageException& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "ok";
}

// The wide and multi-code loops against the plain one and against the encoder: long and short
// blocks, outputs one value too short and too long, and damaged streams (bits flipped, cut).
TEST(ExrHuffmanTest, LoopsEqualPlain) {
    using Loop = ExrHuffman::Loop;
    std::mt19937 rng(39);
    for (const size_t tokens : {size_t{40}, size_t{3000}, size_t{30000}}) {
        std::vector<uint16_t> expected;
        const Bytes block = randomBlock(rng, tokens, expected);
        std::vector<std::pair<Bytes, size_t>> cases = {
            {block, expected.size()}, {block, expected.size() - 1}, {block, expected.size() + 1}};
        for (int k = 0; k < 60; ++k) {
            Bytes damaged = block;
            // Skips the 20 header bytes and the 16 of the code table, so the flipped bit lands in
            // the code stream. The block must be longer than 36 bytes for the modulus to work.
            const size_t at = 20 + 16 + rng() % (block.size() - 36);
            damaged[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
            cases.emplace_back(damaged, expected.size());
        }
        Bytes cut = block;
        cut.resize(block.size() - block.size() / 3);
        cases.emplace_back(cut, expected.size());
        for (size_t c = 0; c < cases.size(); ++c) {
            const auto& [compressed, n] = cases[c];
            std::vector<uint16_t> plain, wide, multi;
            const std::string outcome = loopOutcome(Loop::plain, compressed, n, plain);
            // The undamaged block is the one case with a known answer. For the others the plain
            // loop's outcome is the reference, whatever it is, and outputs are not compared after
            // a failure.
            if (c == 0) {
                EXPECT_EQ(outcome, "ok") << tokens;
                EXPECT_EQ(plain, expected) << tokens;
            }
            EXPECT_EQ(loopOutcome(Loop::wide, compressed, n, wide), outcome) << tokens << " " << c;
            EXPECT_EQ(loopOutcome(Loop::multi, compressed, n, multi), outcome)
                << tokens << " " << c;
            if (outcome == "ok") {
                EXPECT_EQ(wide, plain) << tokens << " " << c;
                EXPECT_EQ(multi, plain) << tokens << " " << c;
            }
        }
    }
}

// Every form of the finest levels gives the plain wavelet: planes of both pair steps, values
// side by side and two words apart, sizes around the SSE2 kernel's four blocks and odd rows and
// columns left over.
class ExrWaveletKernelSets : public test::KernelSetTest<ExrWaveletKernels> {};

TEST_P(ExrWaveletKernelSets, MatchThePlainWavelet) {
    const ExrWaveletKernels& plain = exrWaveletKernelSets().plain().kernels;
    std::mt19937 rng(7);
    for (const int maxValue : {1000, 60000}) {
        for (const int64_t ox : {1, 2}) {
            for (const int64_t nx : {1, 2, 3, 7, 8, 9, 10, 16, 17, 33, 100}) {
                for (const int64_t ny : {1, 2, 3, 8, 13, 32}) {
                    // With ox 2 a row holds 2 × nx words and the plane uses every other one.
                    // Comparing whole buffers also covers the words between, which must come out
                    // the same.
                    std::vector<uint16_t> values(static_cast<size_t>(nx * ny * ox));
                    for (uint16_t& v : values) v = static_cast<uint16_t>(rng());
                    std::vector<uint16_t> expected = values;
                    ExrWavelet::decode(values, 0, nx, ox, ny, nx * ox, maxValue,
                                       GetParam().kernels);
                    ExrWavelet::decode(expected, 0, nx, ox, ny, nx * ox, maxValue, plain);
                    EXPECT_EQ(values, expected) << nx << " x " << ny << " ox " << ox;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, ExrWaveletKernelSets,
                         ::testing::ValuesIn(exrWaveletKernelSets().built()),
                         test::KernelSetName());

// The ZIP and RLE compressors' last step: every form against the plain one, on sizes around
// 16 bytes and both halves' lengths.
class ExrUnpredictKernelSets : public test::KernelSetTest<ExrUnpredictKernels> {};

TEST_P(ExrUnpredictKernelSets, MatchThePlainSteps) {
    const ExrUnpredictKernels& plain = exrUnpredictKernelSets().plain().kernels;
    std::mt19937 rng(5);
    for (size_t n = 1; n < 100; ++n) {
        std::vector<uint8_t> t(n);
        for (uint8_t& b : t) b = static_cast<uint8_t>(rng());
        // The step gets its input through a writable pointer, so each form works on its own
        // buffer. Both inputs are compared afterwards too: a form has to leave the same bytes
        // there as the plain one.
        std::vector<uint8_t> t2 = t;
        std::vector<uint8_t> actual(n), expected(n);
        GetParam().kernels.unpredictAndInterleave(t.data(), n, actual.data());
        plain.unpredictAndInterleave(t2.data(), n, expected.data());
        EXPECT_EQ(actual, expected) << n;
        EXPECT_EQ(t, t2) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(, ExrUnpredictKernelSets,
                         ::testing::ValuesIn(exrUnpredictKernelSets().built()),
                         test::KernelSetName());

TEST(ExrPizTest, ValueTableFromBitmap) {
    std::array<uint8_t, 8192> bitmap{};
    // Starting from 7 makes unwritten entries show. The result is the highest index in use, 0 for
    // an empty bitmap, because value 0 has its place even without its bit.
    std::vector<uint16_t> lut(65536, 7);
    EXPECT_EQ(InternalExrPizCompressor::reverseLutFromBitmap(bitmap, lut), 0);
    EXPECT_EQ(lut[0], 0);
    EXPECT_EQ(lut[1], 0);
    // Bits count from the low end of each byte: 0x06 marks the values 1 and 2, and 0x80 in byte
    // 8191 marks 8191 × 8 + 7 = 65535. With 0 in front they take the indexes 0 to 3, hence the
    // result 3.
    bitmap[0] = 0x06;
    bitmap[8191] = 0x80;
    EXPECT_EQ(InternalExrPizCompressor::reverseLutFromBitmap(bitmap, lut), 3);
    EXPECT_EQ(std::vector<uint16_t>(lut.begin(), lut.begin() + 5),
              (std::vector<uint16_t>{0, 1, 2, 65535, 0}));
}

TEST(ExrPizTest, BlockChecks) {
    struct Case {
        const char* name;
        Bytes block;
        std::string expected;
    };
    const auto le16 = [](uint32_t min, uint32_t max) {
        return test::LeWriter().u16(min).u16(max).bytes;
    };
    // The bitmap has 8192 bytes, so 8191 is the last index a block may name. That bound passes the
    // header check, but the block ends after its four bytes and reading the bitmap fails. In the
    // third block the minimum 1 lies above the maximum 0, which means an empty bitmap, so decoding
    // gets as far as the Huffman length of 0.
    const std::vector<Case> cases = {
        {"bitmap bound 8192", le16(0, 8192),
         "Error in header for PIZ-compressed data (invalid bitmap size)."},
        {"bitmap bound 8191 reads its bytes", le16(8191, 8191), "Invalid image data: "},
        {"no Huffman bytes", test::LeWriter().u16(1).u16(0).u32(0).bytes,
         "Incomplete huffman data"},
    };
    for (const Case& c : cases) {
        test::ExrFileSpec f;
        f.channels = {{"R"}};
        f.window[2] = 7;  // 8 × 1: 16 bytes uncompressed, so shorter blocks are PIZ data
        f.window[3] = 0;
        f.compression = 4;
        f.blocks = {{{0}, c.block}};
        std::string error = "no error";
        try {
            ExrDecoder().decode(f.build());
        } catch (const ImageException& e) {
            error = e.what();
        }
        SCOPED_TRACE(c.name);
        test::expectMessage(error, c.expected);
    }
}

}  // namespace
}  // namespace codec
