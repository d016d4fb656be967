/*
 * Unpacks PVRTC endpoint colours into 8-bit channels. Tables built at compile time map each 3-, 4-
 * or 5-bit field to the range 0 to 255, and the two functions choose the bit fields by the opaque
 * flag, which the caller passes apart from the colour bits.
 */
#include "formats/pvr/pvr_color.h"

#include <array>

namespace codec {

namespace {

// 255 × i / (2^bits − 1), rounded down.
template <int Bits>
constexpr std::array<uint8_t, (1 << Bits)> expansionTable() {
    std::array<uint8_t, (1 << Bits)> table{};
    // For 5 bits, 16 gives 255 × 16 / 31 = 131 and 31 gives 255.
    for (int i = 0; i < (1 << Bits); ++i)
        table[i] = static_cast<uint8_t>(255 * i / ((1 << Bits) - 1));
    return table;
}

constexpr auto kE5 = expansionTable<5>();
constexpr auto kE4 = expansionTable<4>();
constexpr auto kE3 = expansionTable<3>();

}  // namespace

PvrColorRgba expandPvrColorA(uint32_t a, bool opaque) {
    PvrColorRgba c;
    if (opaque) {
        c.r = kE5[(a >> 9) & 31];
        c.g = kE5[(a >> 4) & 31];
        c.b = kE4[a & 15];
        c.a = 255;
    } else {
        c.r = kE4[(a >> 7) & 15];
        c.g = kE4[(a >> 3) & 15];
        c.b = kE3[a & 7];
        c.a = kE3[(a >> 11) & 7];
    }
    return c;
}

PvrColorRgba expandPvrColorB(uint32_t b, bool opaque) {
    PvrColorRgba c;
    if (opaque) {
        c.r = kE5[(b >> 10) & 31];
        c.g = kE5[(b >> 5) & 31];
        c.b = kE5[b & 31];
        c.a = 255;
    } else {
        c.r = kE4[(b >> 8) & 15];
        c.g = kE4[(b >> 4) & 15];
        c.b = kE4[b & 15];
        c.a = kE3[(b >> 12) & 7];
    }
    return c;
}

}  // namespace codec
