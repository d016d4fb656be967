#pragma once

#include <cstdint>
#include <vector>

namespace codec {

// Recently used ARGB colours, indexed by a multiplicative hash.
class VP8LColorCache {
  public:
    explicit VP8LColorCache(int bits) : colors(size_t{1} << bits, 0), hashShift(32 - bits) {}

    void insert(uint32_t argb) { colors[(argb * 0x1E35A7BDu) >> hashShift] = argb; }
    // Inserts the colours [from, to) in order, with the table and the shift in locals: a store
    // of a colour could otherwise be taken to change them.
    void insert(const uint32_t* from, const uint32_t* to) {
        uint32_t* table = colors.data();
        const int shift = hashShift;
        for (; from < to; ++from) table[(*from * 0x1E35A7BDu) >> shift] = *from;
    }
    // key < colors.size(), which the caller's symbol range ensures.
    uint32_t lookup(uint32_t key) const { return colors[key]; }

    std::vector<uint32_t> colors;
    int hashShift;
};

}  // namespace codec
