#pragma once

#include <cstdint>
#include <vector>

namespace codec {

// Recently used ARGB colours, indexed by a multiplicative hash.
class VP8LColorCache {
  public:
    explicit VP8LColorCache(int bits) : colors(size_t{1} << bits, 0), hashShift(32 - bits) {}

    void insert(uint32_t argb) { colors[(argb * 0x1E35A7BDu) >> hashShift] = argb; }
    // key < colors.size(), which the caller's symbol range ensures.
    uint32_t lookup(uint32_t key) const { return colors[key]; }

    std::vector<uint32_t> colors;
    int hashShift;
};

}  // namespace codec
