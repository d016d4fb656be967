#pragma once

#include <cstdint>
#include <span>

#include "util/bit_reader.h"

namespace codec {

// One entry of a canonical prefix-code lookup table. In a root entry that links to a
// second-level table, `bits` is the root bits plus that table's bits and `value` the distance
// from this entry to the table; otherwise `bits` is the number of bits to consume (counted from
// the start of the entry's own table level) and `value` the symbol.
struct PrefixCodeEntry {
    uint8_t bits = 0;
    uint16_t value = 0;
};

inline constexpr int maxPrefixCodeLength = 15;
inline constexpr int maxPrefixCodeSymbols = 1 << 16;

// Builds the lookup table of the canonical code with these code lengths (0 = symbol unused):
// a root table of 2^rootBits entries indexed by the next rootBits bits, followed by the
// second-level tables of longer codes, each as small as the codes of its root prefix allow.
// Returns the total number of entries, or 0 when the lengths make no valid code: a length above
// 15, no symbol at all, more codes of a length than fit (over-subscribed) or lengths that do not
// fill the code space (incomplete). A single symbol of any length is valid and decodes with 0
// bits. An empty `table` only measures; otherwise it must hold the measured size. `order` is the
// reader's: the first stream bit is the lowest bit of a table index (lsbFirst) or the highest.
int buildPrefixCodeTable(std::span<PrefixCodeEntry> table, int rootBits,
                         std::span<const uint8_t> codeLengths, BitOrder order = BitOrder::lsbFirst);

// Decodes one symbol through a table built for the reader's bit order. The reader needs
// peek(n) and skip(n), and must hold at least the longest code's bits (or be at the data's end).
// Always inlined: it runs once per code of a pixel, and a call would also keep the reader's
// state in memory.
template <typename Reader>
[[gnu::always_inline]] inline int readPrefixSymbol(const PrefixCodeEntry* table, int rootBits,
                                                   Reader& reader) {
    const PrefixCodeEntry* e = table + reader.peek(rootBits);
    if (e->bits > rootBits) {
        reader.skip(rootBits);
        const int subBits = e->bits - rootBits;
        e += e->value + reader.peek(subBits);
    }
    reader.skip(e->bits);
    return e->value;
}

}  // namespace codec
