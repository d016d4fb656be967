#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "formats/webp/vp8l_bit_reader.h"
#include "util/prefix_code.h"

namespace codec {

using HuffmanCode = PrefixCodeEntry;

// One entry of a group's packed table: a whole ARGB literal and the bits of its four codes, or
// (bits >= 256) a green symbol of 256 or more with 256 added to its bits.
struct HuffmanCode32 {
    int bits = 0;
    uint32_t value = 0;
};

inline constexpr int huffmanTableBits = 8;
inline constexpr int huffmanPackedBits = 6;
inline constexpr int numLiteralCodes = 256;
inline constexpr int numLengthCodes = 24;
inline constexpr int numDistanceCodes = 40;
inline constexpr int codeLengthCodes = 19;
inline constexpr int maxColorCacheBits = 11;

// The five codes of a group: green (with length and cache symbols), red, blue, alpha, distance.
enum HuffIndex { green = 0, red = 1, blue = 2, alpha = 3, dist = 4 };

struct HTreeGroup {
    std::array<const HuffmanCode*, 5> htrees{};
    bool isTrivialLiteral = false;  // red, blue and alpha each decode one symbol with no bits
    uint32_t literalArb = 0;        // those symbols, in place
    bool isTrivialCode = false;     // every pixel is literalArb
    bool usePackedTable = false;    // a whole literal in one 6-bit lookup
    std::array<HuffmanCode32, 1 << huffmanPackedBits> packedTable{};

    int readSymbol(int index, VP8LBitReader& reader) const {
        return readPrefixSymbol(htrees[index], huffmanTableBits, reader);
    }
};

// Storage of every lookup table of one image stream, in a few large segments. Tables never
// move once built.
class HuffmanTables {
  public:
    explicit HuffmanTables(int64_t firstSegmentSize);
    // Room for `size` entries at the current position; a new segment when it does not fit.
    HuffmanCode* reserve(int size);
    void commit(int size) { used_ += size; }

  private:
    std::vector<std::unique_ptr<HuffmanCode[]>> segments_;
    int64_t segmentSize_ = 0;
    int64_t used_ = 0;
};

// Largest total entries of one group's five tables, by colour-cache bits 0 to 11.
inline constexpr std::array<int, maxColorCacheBits + 1> huffmanTableSizes = {
    2954, 2956, 2958, 2962, 2970, 2986, 3018, 3082, 3212, 3468, 3980, 5004};

// One code as read: its table (null when read and dropped) and its longest code length.
struct HuffmanCodeRead {
    int size = 0;  // 0 when the code is invalid
    const HuffmanCode* table = nullptr;
    int maxBits = 0;
};

// Reads one code of the stream into `tables`, or reads and drops it when tables is null.
// `codeLengths` is scratch of at least alphabetSize entries.
HuffmanCodeRead readHuffmanCode(VP8LBitReader& br, int alphabetSize, std::span<uint8_t> codeLengths,
                                HuffmanTables* tables);

// Sets the group's shortcuts and, when its literal codes are short, its packed table.
void setGroupShortcuts(HTreeGroup& group, const std::array<int, 5>& maxBits);

}  // namespace codec
