/*
 * Checks the tables that buildPrefixCodeTable makes from code lengths, and decoding through them
 * with readPrefixSymbol. The first tests fix which lengths are accepted, the table's size and
 * where entries lie. The last one encodes random messages with canonical codes worked out here,
 * apart from the builder, and decodes them in both bit orders. A table takes two calls: one with
 * an empty table for the size, then one that fills a table of that size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "util/bit_reader.h"
#include "util/prefix_code.h"

namespace codec {
namespace {

// With an empty table the builder only returns the number of entries needed, or 0 for lengths it
// refuses.
int measure(const std::vector<uint8_t>& lengths, int rootBits = 8) {
    return buildPrefixCodeTable({}, rootBits, lengths);
}

TEST(PrefixCode, ValidityOfCodeLengths) {
    struct Case {
        std::vector<uint8_t> lengths;
        int size;  // 0 = invalid
    };
    // Accepted lengths fill the code space exactly, as 1/2 + 1/4 + 1/4 does, except that a lone
    // symbol passes too. In the last row the two 9-bit codes share their first 8 bits, so 2
    // second-level entries follow the 256 of the root.
    const std::vector<Case> cases = {
        {{1, 1}, 256},
        {{1, 1, 1}, 0},  // over-subscribed
        {{1, 2}, 0},     // incomplete
        {{1, 2, 2}, 256},
        {{0, 0, 0}, 0},  // no symbol
        {{}, 0},
        {{0, 7, 0}, 256},  // one symbol of any length
        {{15}, 256},
        {{16, 1}, 0},          // length above 15
        {{2, 2, 2, 2, 2}, 0},  // more codes of a length than 2^length
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 9}, 256 + 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(measure(c.lengths), c.size) << ::testing::PrintToString(c.lengths);
        if (c.size > 0) {
            std::vector<PrefixCodeEntry> table(c.size);
            EXPECT_EQ(buildPrefixCodeTable(table, 8, c.lengths), c.size);
        }
    }
}

TEST(PrefixCode, SingleSymbolFillsTheRootWithZeroBits) {
    std::vector<PrefixCodeEntry> table(128);
    ASSERT_EQ(buildPrefixCodeTable(table, 7, std::vector<uint8_t>{0, 0, 3}), 128);
    // A lone symbol needs no input: whatever bits come next, the entry gives symbol 2 and consumes
    // none.
    for (const PrefixCodeEntry& e : table) {
        EXPECT_EQ(e.bits, 0);
        EXPECT_EQ(e.value, 2);
    }
}

// 255 codes of 8 bits and two of 9: the last root prefix links to a 1-bit table placed right
// after the root, with the link's bits = root bits + table bits and its value the distance.
TEST(PrefixCode, SecondLevelLayout) {
    // Symbols 0 to 254 take the 8-bit codes 0 to 254. The 9-bit codes start at 255 * 2 = 510, so
    // 510 and 511 share the prefix 0xFF and differ only in their last bit.
    std::vector<uint8_t> lengths(257, 8);
    lengths[255] = 9;
    lengths[256] = 9;
    std::vector<PrefixCodeEntry> table(258);
    ASSERT_EQ(buildPrefixCodeTable(table, 8, lengths), 258);
    EXPECT_EQ(table[0xFF].bits, 9);
    EXPECT_EQ(table[0xFF].value, 256 - 255);
    EXPECT_EQ(table[256].bits, 1);
    EXPECT_EQ(table[256].value, 255);
    EXPECT_EQ(table[257].bits, 1);
    EXPECT_EQ(table[257].value, 256);
    // Root entries hold codes bit-reversed: code 1 (00000001) sits at index 0x80.
    EXPECT_EQ(table[0x80].value, 1);
    EXPECT_EQ(table[0x80].bits, 8);
}

// Random complete codes by splitting leaves, so lengths up to 15 appear.
std::vector<uint8_t> randomCompleteLengths(std::mt19937& rng, int numSymbols, int alphabet) {
    // Each split turns one leaf into two that are one bit deeper, so the code stays complete: {0}
    // becomes {1, 1}, then for example {2, 1, 2}.
    std::vector<int> leaves = {0};
    while (static_cast<int>(leaves.size()) < numSymbols) {
        const size_t i = rng() % leaves.size();
        // A leaf at the greatest length cannot be split, so another is drawn.
        if (leaves[i] >= maxPrefixCodeLength) continue;
        const int d = ++leaves[i];
        leaves.push_back(d);
    }
    std::vector<uint8_t> lengths(alphabet, 0);
    std::vector<int> symbols(alphabet);
    for (int s = 0; s < alphabet; ++s) symbols[s] = s;
    std::shuffle(symbols.begin(), symbols.end(), rng);
    for (int i = 0; i < numSymbols; ++i) lengths[symbols[i]] = static_cast<uint8_t>(leaves[i]);
    return lengths;
}

// The canonical codes of the lengths (shorter codes first, then by symbol).
std::vector<uint32_t> canonicalCodes(const std::vector<uint8_t>& lengths) {
    std::vector<int> count(maxPrefixCodeLength + 1, 0);
    for (uint8_t l : lengths) ++count[l];
    // Unused symbols have length 0 and must not shift the first code of length 1.
    count[0] = 0;
    std::vector<uint32_t> next(maxPrefixCodeLength + 2, 0);
    uint32_t code = 0;
    for (int len = 1; len <= maxPrefixCodeLength; ++len) {
        // For lengths {1, 2, 2} the first 1-bit code is 0 and the first 2-bit code is (0 + 1) << 1
        // = 2, giving 0, 10 and 11.
        code = (code + count[len - 1]) << 1;
        next[len] = code;
    }
    std::vector<uint32_t> codes(lengths.size(), 0);
    for (size_t s = 0; s < lengths.size(); ++s) {
        if (lengths[s]) codes[s] = next[lengths[s]]++;
    }
    return codes;
}

TEST(PrefixCode, DecodesRandomCanonicalStreamsInBothBitOrders) {
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        const int alphabet = 2 + static_cast<int>(rng() % 400);
        // At least 2 and at most alphabet symbols, so no used symbol is left with length 0 and the
        // lengths fit the alphabet.
        const int numSymbols = 2 + static_cast<int>(rng() % (alphabet - 1));
        const auto lengths = randomCompleteLengths(rng, numSymbols, alphabet);
        const auto codes = canonicalCodes(lengths);
        std::vector<int> used;
        for (int s = 0; s < alphabet; ++s) {
            if (lengths[s]) used.push_back(s);
        }
        // The message, its code bits first bit first, packed both ways.
        std::vector<int> message(300);
        // 300 codes of at most 15 bits need 563 bytes, which 2 bytes a symbol cover.
        std::vector<uint8_t> lsb(300 * 2 + 8, 0), msb(300 * 2 + 8, 0);
        uint64_t bit = 0;
        for (int& m : message) {
            m = used[rng() % used.size()];
            for (int i = lengths[m] - 1; i >= 0; --i, ++bit) {
                const uint32_t b = (codes[m] >> i) & 1u;
                lsb[bit / 8] |= static_cast<uint8_t>(b << (bit % 8));
                msb[bit / 8] |= static_cast<uint8_t>(b << (7 - bit % 8));
            }
        }
        // Narrow roots send more codes through second-level tables; with 1 root bit, every longer
        // code goes there.
        for (const int rootBits : {8, 5, 1}) {
            const int size = buildPrefixCodeTable({}, rootBits, lengths);
            ASSERT_GT(size, 0);
            std::vector<PrefixCodeEntry> lt(size), mt(size);
            ASSERT_EQ(buildPrefixCodeTable(lt, rootBits, lengths, BitOrder::lsbFirst), size);
            ASSERT_EQ(buildPrefixCodeTable(mt, rootBits, lengths, BitOrder::msbFirst), size);
            LsbBitReader lr(lsb);
            MsbBitReader mr(msb);
            for (size_t i = 0; i < message.size(); ++i) {
                lr.fill();
                mr.fill();
                ASSERT_EQ(readPrefixSymbol(lt.data(), rootBits, lr), message[i])
                    << "round " << round << " root " << rootBits << " symbol " << i;
                ASSERT_EQ(readPrefixSymbol(mt.data(), rootBits, mr), message[i])
                    << "round " << round << " root " << rootBits << " symbol " << i;
            }
            // The readers must stand right after the last code, which also catches an entry with a
            // wrong bit count on the final symbol.
            EXPECT_EQ(lr.bitPosition(), bit);
            EXPECT_EQ(mr.bitPosition(), bit);
        }
    }
}

}  // namespace
}  // namespace codec
