/*
 * Reads prefix codes from the bitstream and turns them into lookup tables. readHuffmanCode gathers
 * one code length per symbol, either directly or through a second, smaller code, then sizes and
 * builds the table in storage taken from HuffmanTables. Once a group's five tables exist,
 * setGroupShortcuts inspects them for symbols that cost no bits and for literals short enough to
 * be decoded in one lookup.
 */
#include "formats/webp/webp_huffman.h"

#include <algorithm>

namespace codec {
namespace {

constexpr std::array<uint8_t, codeLengthCodes> codeLengthCodeOrder = {
    17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int codeLengthTableBits = 7;
constexpr int defaultCodeLength = 8;
// Tables are only built for codes actually read, so storage for many groups is not taken up
// front: later segments grow as the codes arrive.
constexpr int64_t maxFirstSegmentSize = int64_t{1} << 20;

bool readHuffmanCodeLengths(VP8LBitReader& br, std::span<const uint8_t> codeLengthCodeLengths,
                            int numSymbols, std::span<uint8_t> codeLengths) {
    std::array<HuffmanCode, 1 << codeLengthTableBits> table;
    if (buildPrefixCodeTable(table, codeLengthTableBits, codeLengthCodeLengths) == 0) return false;
    // Limits how many codes are read, not how many symbols they cover, since one repeat code fills
    // several. With a 3-bit value of 3, lengthBits is 8 and the limit lies between 2 and 257.
    // Symbols not reached keep the length 0 set by the caller.
    int maxSymbol = numSymbols;
    if (br.readBits(1)) {
        const int lengthBits = 2 + 2 * static_cast<int>(br.readBits(3));
        maxSymbol = 2 + static_cast<int>(br.readBits(lengthBits));
        if (maxSymbol > numSymbols) return false;
    }
    int symbol = 0;
    uint8_t prevLength = defaultCodeLength;
    while (symbol < numSymbols) {
        if (maxSymbol-- == 0) break;
        br.fill();
        const int code = readPrefixSymbol(table.data(), codeLengthTableBits, br);
        if (code < 16) {
            codeLengths[symbol++] = static_cast<uint8_t>(code);
            // Zero is not remembered: code 16 repeats the last nonzero length, or 8 when there has
            // been none.
            if (code != 0) prevLength = static_cast<uint8_t>(code);
            continue;
        }
        // Code 16 repeats 3 to 6 times, 17 writes 3 to 10 zeros and 18 writes 11 to 138. Code 18
        // with extra bits 5 gives 16 zeros.
        const int extraBits = code == 16 ? 2 : code == 17 ? 3 : 7;
        const int offset = code == 16 ? 3 : code == 17 ? 3 : 11;
        const int repeat = static_cast<int>(br.readBits(extraBits)) + offset;
        // A run past the alphabet makes the code invalid; without this test the fill would write
        // beyond it.
        if (symbol + repeat > numSymbols) return false;
        const uint8_t length = code == 16 ? prevLength : 0;
        std::fill_n(codeLengths.begin() + symbol, repeat, length);
        symbol += repeat;
    }
    return true;
}

}  // namespace

HuffmanTables::HuffmanTables(int64_t firstSegmentSize)
    : segmentSize_(std::min(firstSegmentSize, maxFirstSegmentSize)) {
    segments_.push_back(std::make_unique<HuffmanCode[]>(static_cast<size_t>(segmentSize_)));
}

HuffmanCode* HuffmanTables::reserve(int size) {
    // The unused tail of the old segment is abandoned rather than grown, because groups hold raw
    // pointers into it. used_ moves only in commit, so a second reserve without one returns the
    // same space.
    if (used_ + size > segmentSize_) {
        segmentSize_ = std::max<int64_t>(size, segmentSize_);
        segments_.push_back(std::make_unique<HuffmanCode[]>(static_cast<size_t>(segmentSize_)));
        used_ = 0;
    }
    return segments_.back().get() + used_;
}

HuffmanCodeRead readHuffmanCode(VP8LBitReader& br, int alphabetSize, std::span<uint8_t> codeLengths,
                                HuffmanTables* tables) {
    // The scratch is reused between codes, so lengths left by the previous one must go.
    std::fill_n(codeLengths.begin(), alphabetSize, uint8_t{0});
    if (br.readBits(1)) {
        // Simple code: one or two symbols of length 1.
        const int numSymbols = static_cast<int>(br.readBits(1)) + 1;
        const int firstBits = br.readBits(1) ? 8 : 1;
        const uint32_t first = br.readBits(firstBits);
        // A symbol outside the alphabet is read but not recorded, which keeps the write within
        // codeLengths.
        if (first < static_cast<uint32_t>(alphabetSize)) codeLengths[first] = 1;
        if (numSymbols == 2) {
            const uint32_t second = br.readBits(8);
            if (second < static_cast<uint32_t>(alphabetSize)) codeLengths[second] = 1;
        }
    } else {
        std::array<uint8_t, codeLengthCodes> codeLengthCodeLengths{};
        // Between 4 and 19 lengths are stored; those left out stay 0.
        const int numCodes = static_cast<int>(br.readBits(4)) + 4;
        for (int i = 0; i < numCodes; ++i) {
            codeLengthCodeLengths[codeLengthCodeOrder[i]] = static_cast<uint8_t>(br.readBits(3));
        }
        if (!readHuffmanCodeLengths(br, codeLengthCodeLengths, alphabetSize, codeLengths)) {
            return {};
        }
    }
    const std::span<const uint8_t> lengths = codeLengths.first(alphabetSize);
    HuffmanCodeRead result;
    // The first build has no destination and only yields the size to reserve; the second fills the
    // table.
    result.size = buildPrefixCodeTable({}, huffmanTableBits, lengths);
    if (result.size == 0) return {};
    result.maxBits = *std::max_element(lengths.begin(), lengths.end());
    if (tables == nullptr) return result;
    HuffmanCode* table = tables->reserve(result.size);
    buildPrefixCodeTable({table, static_cast<size_t>(result.size)}, huffmanTableBits, lengths);
    tables->commit(result.size);
    result.table = table;
    return result;
}

void setGroupShortcuts(HTreeGroup& group, const std::array<int, 5>& maxBits) {
    const auto& t = group.htrees;
    group.isTrivialLiteral = t[red][0].bits == 0 && t[blue][0].bits == 0 && t[alpha][0].bits == 0;
    group.isTrivialCode = false;
    group.literalArb = 0;
    if (group.isTrivialLiteral) {
        group.literalArb =
            uint32_t{t[alpha][0].value} << 24 | uint32_t{t[red][0].value} << 16 | t[blue][0].value;
        // Green must also be a literal: a length or cache symbol does not describe a single
        // colour.
        if (t[green][0].bits == 0 && t[dist][0].bits == 0 && t[green][0].value < numLiteralCodes) {
            group.isTrivialCode = true;
            group.literalArb |= uint32_t{t[green][0].value} << 8;
        }
    }
    // The sum must be at most 5, so a 6-bit index holds all the bits of any four literal codes.
    group.usePackedTable =
        !group.isTrivialCode &&
        maxBits[green] + maxBits[red] + maxBits[blue] + maxBits[alpha] < huffmanPackedBits;
    if (!group.usePackedTable) return;
    for (uint32_t v = 0; v < group.packedTable.size(); ++v) {
        HuffmanCode32& e = group.packedTable[v];
        const HuffmanCode& g = t[green][v];
        if (g.value >= numLiteralCodes) {
            // Adding 256 marks a non-literal: a 3-bit green code is stored as 259, leaving the
            // other codes unread.
            e = {g.bits + 256, g.value};
            continue;
        }
        // Each code's bits are shifted out before the next lookup. If green takes 2 bits, red 1,
        // blue 1 and alpha 0, red is looked up with v >> 2, blue with v >> 3, alpha with v >> 4,
        // and the entry consumes 4.
        uint32_t bits = v >> g.bits;
        e = {g.bits, uint32_t{g.value} << 8};
        const HuffmanCode& r = t[red][bits];
        e.bits += r.bits;
        e.value |= uint32_t{r.value} << 16;
        bits >>= r.bits;
        const HuffmanCode& b = t[blue][bits];
        e.bits += b.bits;
        e.value |= b.value;
        bits >>= b.bits;
        const HuffmanCode& a = t[alpha][bits];
        e.bits += a.bits;
        e.value |= uint32_t{a.value} << 24;
    }
}

}  // namespace codec
