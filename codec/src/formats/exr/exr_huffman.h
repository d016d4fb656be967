#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace codec {

// One slot of the decoding table, picked by the next 14 bits of the stream.
struct ExrHufDec {
    uint32_t codeLength : 8 = 0;  // of the code of at most 14 bits filling the slot; 0 if none
    uint32_t symbol : 24 = 0;     // that code's symbol; with long codes instead, their number
};

// A code of more than 14 bits (up to 58), found through the slot of its first 14 bits.
struct ExrLongCode {
    uint64_t code = 0;
    uint32_t symbol = 0;
    uint32_t length = 0;
};

// The tables of one block, kept by the caller so that blocks reuse their memory; uncompress
// clears what the previous block left.
struct ExrHuffmanTables {
    std::vector<uint64_t> code;    // 65537 entries: length + 64 × code
    std::vector<uint32_t> used;    // the symbols given a length, ascending; the other codes are 0
    std::vector<ExrHufDec> table;  // 16384 slots
    // The long codes slot by slot, in symbol order within a slot; longFirst[slot] is the first
    // of a slot that has any (the entries of other slots are left from earlier blocks).
    std::vector<ExrLongCode> longCodes;
    std::vector<uint32_t> longFirst;
    // For blocks of 16384 values and more: per slot, the one to three short codes other than the
    // run symbol that its 14 bits hold whole, read in one step. Bits 0–7: their bits, 8–15: their
    // number (0: the slot is read through `table`), 16–63: their symbols, the first lowest.
    std::vector<uint64_t> multi;
};

// The Huffman stage of PIZ blocks.
//
// The shared canonical prefix-code tables of util/ do not serve here: PIZ gives the longest
// codes the smallest values (codes are assigned from length 58 down), its code lengths are
// packed in 6-bit fields with two kinds of zero runs, codes may be up to 58 bits long, and the
// last bits of the stream are decoded through the table shifted to 14 bits. The shared bit
// readers do not either: they peek at most 32 bits and let reads run past the data as zeros,
// where this stage compares codes of up to 58 bits and must know exactly how many stream bits
// are left (a code or a run count may not reach past them).
class ExrHuffman {
  public:
    // How decode reads the stream while 8 of its bytes are left to load: one code per look-up,
    // checking the stream's end at each (plain: the form the others must equal); one code per
    // look-up from 8-byte loads (wide); or up to three through tables.multi (multi).
    enum class Loop { plain, wide, multi };

    // Decodes out.size() values from `compressed` (exactly the block's Huffman bytes: a 20-byte
    // header, the code lengths, then the bit stream).
    static void uncompress(std::span<const uint8_t> compressed, std::span<uint16_t> out);
    // The same through the caller's tables and a loop of decode (by default, multi for long
    // blocks, else wide).
    static void uncompress(std::span<const uint8_t> compressed, std::span<uint16_t> out,
                           ExrHuffmanTables& tables, std::optional<Loop> loop = std::nullopt);

    // The code lengths of the symbols im to iM from `table`; returns the bytes used. `code`
    // has 65537 entries; every symbol given a length other than 0 is appended to `used`.
    static size_t unpackEncTable(std::span<const uint8_t> table, size_t ni, uint32_t im,
                                 uint32_t iM, std::vector<uint64_t>& code,
                                 std::vector<uint32_t>& used);
    // Gives every symbol with a length (those of `used`) its code: each entry becomes
    // length + 64 × code.
    static void canonicalCodeTable(std::vector<uint64_t>& code, std::span<const uint32_t> used);
    // Fills the 16384 slots and the long codes per slot from the symbols of tables.used.
    static void buildDecTable(ExrHuffmanTables& tables);
    // Fills tables.multi from the slots; rlc is the run-length symbol.
    static void buildMultiTable(ExrHuffmanTables& tables, uint32_t rlc);
    // Decodes nBits bits of `stream` into out; rlc is the run-length symbol.
    static void decode(const ExrHuffmanTables& tables, Loop loop, std::span<const uint8_t> stream,
                       uint64_t nBits, uint32_t rlc, std::span<uint16_t> out);
};

}  // namespace codec
