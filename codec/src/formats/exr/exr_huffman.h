#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace codec {

// One slot of the decoding table, picked by the next 14 bits of the stream.
struct ExrHufDec {
    uint32_t codeLength : 8 = 0;  // of the code of at most 14 bits filling the slot; 0 if none
    uint32_t symbol : 24 = 0;     // that code's symbol; with long codes instead, their number
};

// The tables of one block, kept by the caller so that blocks reuse their memory; uncompress
// clears what the previous block left.
struct ExrHuffmanTables {
    std::vector<uint64_t> code;    // 65537 entries: length + 64 × code
    std::vector<ExrHufDec> table;  // 16384 slots
    std::map<uint32_t, std::vector<uint32_t>> longCodes;
    uint32_t usedFirst = 1;  // the symbols the last block gave lengths to
    uint32_t usedLast = 0;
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
    // Decodes out.size() values from `compressed` (exactly the block's Huffman bytes: a 20-byte
    // header, the code lengths, then the bit stream).
    static void uncompress(std::span<const uint8_t> compressed, std::span<uint16_t> out);
    static void uncompress(std::span<const uint8_t> compressed, std::span<uint16_t> out,
                           ExrHuffmanTables& tables);

    // The code lengths of the symbols im to iM from `table`; returns the bytes used. `code`
    // has 65537 entries.
    static size_t unpackEncTable(std::span<const uint8_t> table, size_t ni, uint32_t im,
                                 uint32_t iM, std::vector<uint64_t>& code);
    // Gives every symbol with a length its code: each entry becomes length + 64 × code.
    static void canonicalCodeTable(std::vector<uint64_t>& code, uint32_t im, uint32_t iM);
    // Fills the 16384 slots and the long codes per slot.
    static void buildDecTable(const std::vector<uint64_t>& code, uint32_t im, uint32_t iM,
                              std::vector<ExrHufDec>& table,
                              std::map<uint32_t, std::vector<uint32_t>>& longCodes);
    // Decodes nBits bits of `stream` into out; rlc is the run-length symbol.
    static void decode(const std::vector<uint64_t>& code, const std::vector<ExrHufDec>& table,
                       const std::map<uint32_t, std::vector<uint32_t>>& longCodes,
                       std::span<const uint8_t> stream, uint64_t nBits, uint32_t rlc,
                       std::span<uint16_t> out);
};

}  // namespace codec
