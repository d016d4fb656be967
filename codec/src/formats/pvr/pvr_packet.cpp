/*
 * Gives access to the packets of a PVRTC texture and finds the packet that belongs to a block.
 * setIndex checks the range, remembers the packet's place and splits its colour word into fields;
 * the getters answer from those fields, and each setter changes one and writes the whole word back
 * through storeColorData. pvrtcPacketIndex does not depend on the cursor and supplies the numbers
 * for setIndex.
 */
#include "formats/pvr/pvr_packet.h"

#include <array>
#include <stdexcept>
#include <string>

namespace codec {

namespace {

// The 8 bits of a byte spread over the even bit positions of 16.
constexpr std::array<uint16_t, 256> spreadTable() {
    std::array<uint16_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t v = 0;
        // Bit k moves to bit 2k: 5 (binary 101) becomes 17 (binary 10001).
        for (int bit = 0; bit < 8; ++bit) v |= ((i >> bit) & 1u) << (2 * bit);
        table[i] = static_cast<uint16_t>(v);
    }
    return table;
}

constexpr auto kSpread = spreadTable();

// Morton order of x and y below 65,536.
uint32_t morton(uint32_t x, uint32_t y) {
    return static_cast<uint32_t>(kSpread[(x >> 8) & 255]) << 17 |
           static_cast<uint32_t>(kSpread[(y >> 8) & 255]) << 16 |
           static_cast<uint32_t>(kSpread[x & 255]) << 1 | kSpread[y & 255];
}

}  // namespace

uint32_t PvrPacket::word(uint32_t index) const {
    // Makes no range check of its own: setIndex does that before it moves the cursor.
    const auto* p = rawData_.data() + static_cast<size_t>(index) * 4;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PvrPacket::setIndex(uint32_t n) {
    // Block counts that are not powers of two spread their packets beyond count × 8 bytes.
    if ((static_cast<uint64_t>(n) + 1) * 8 > rawData_.size()) {
        throw std::out_of_range("PVRTC packet " + std::to_string(n) + " lies outside the data");
    }
    wordIndex_ = 2 * n;
    const uint32_t color = word(wordIndex_ + 1);
    usePunchthroughAlpha_ = (color & 1u) != 0;
    colorA_ = (color >> 1) & 0x3FFF;
    colorAIsOpaque_ = (color >> 15) & 1u;
    colorB_ = (color >> 16) & 0x7FFF;
    colorBIsOpaque_ = (color >> 31) & 1u;
}

uint32_t PvrPacket::colorData() const {
    // The masks cut off whatever a setter was given beyond 14 or 15 bits, which would otherwise
    // spill into the opaque flag above each colour.
    return ((colorA_ << 1) & 0x7FFF) | static_cast<uint32_t>(usePunchthroughAlpha_) |
           static_cast<uint32_t>(colorAIsOpaque_) << 15 | (colorB_ & 0x7FFF) << 16 |
           static_cast<uint32_t>(colorBIsOpaque_) << 31;
}

void PvrPacket::storeColorData() {
    const uint32_t v = colorData();
    uint8_t* p = rawData_.data() + (static_cast<size_t>(wordIndex_) + 1) * 4;
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PvrPacket::setUsePunchthroughAlpha(bool v) {
    usePunchthroughAlpha_ = v;
    storeColorData();
}

void PvrPacket::setColorA(uint32_t v) {
    colorA_ = v;
    storeColorData();
}

void PvrPacket::setColorAIsOpaque(bool v) {
    colorAIsOpaque_ = v;
    storeColorData();
}

void PvrPacket::setColorB(uint32_t v) {
    colorB_ = v;
    storeColorData();
}

void PvrPacket::setColorBIsOpaque(bool v) {
    colorBIsOpaque_ = v;
    storeColorData();
}

uint32_t pvrtcPacketIndex(uint32_t x, uint32_t y, uint32_t xBlocks, uint32_t yBlocks) {
    const uint32_t smaller = xBlocks < yBlocks ? xBlocks : yBlocks;
    int shared = 0;  // bits interleaved: those that index the smaller count
    while (shared < 16 && (1u << shared) < smaller) ++shared;
    const uint32_t low = (1u << shared) - 1;
    const uint32_t rest = xBlocks < yBlocks ? (y >> shared) : (x >> shared);
    // With 8 × 2 blocks one bit is shared: block (5, 1) has the Morton part 3 and the rest 2, so
    // its packet is 3 + 2 × 4 = 11. With 3 × 3 blocks two bits are shared and block (2, 2) gets
    // packet 12, though there are only nine blocks.
    return morton(x & low, y & low) | rest << (2 * shared);
}

}  // namespace codec
