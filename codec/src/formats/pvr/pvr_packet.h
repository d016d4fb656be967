#pragma once

#include <cstdint>
#include <span>

#include "formats/pvr/pvr_color.h"

namespace codec {

// A cursor on one 8-byte PVRTC packet: a 32-bit modulation word (2 bits per pixel of the 4 × 4
// block), then a 32-bit colour word, both little-endian. The data is only read.
class PvrPacket {
  public:
    explicit PvrPacket(std::span<const uint8_t> data) : rawData_(data) {}

    // Selects packet n and decodes its colour word; throws std::out_of_range when the packet
    // lies outside the data.
    void setIndex(uint32_t n);

    uint32_t modulationData() const { return word(wordIndex); }
    // The colour word as the fields give it.
    uint32_t colorData() const;

    PvrColorRgb getColorRgbA() const { return rgbOf(getColorRgbaA()); }
    PvrColorRgb getColorRgbB() const { return rgbOf(getColorRgbaB()); }
    PvrColorRgba getColorRgbaA() const { return expandPvrColorA(colorA, colorAIsOpaque); }
    PvrColorRgba getColorRgbaB() const { return expandPvrColorB(colorB, colorBIsOpaque); }

    uint32_t wordIndex = 0;  // 2 × packet number
    bool usePunchthroughAlpha = false;
    uint32_t colorA = 0;  // 14 bits
    bool colorAIsOpaque = false;
    uint32_t colorB = 0;  // 15 bits
    bool colorBIsOpaque = false;

  private:
    static PvrColorRgb rgbOf(const PvrColorRgba& c) {
        PvrColorRgb rgb;
        rgb.r = c.r;
        rgb.g = c.g;
        rgb.b = c.b;
        return rgb;
    }
    uint32_t word(uint32_t index) const;

    std::span<const uint8_t> rawData_;
};

// The packet number of block (x, y) in a texture of xBlocks × yBlocks blocks: the low bits of
// x and y interleave (y on the even bits, x on the odd ones) for as many bits as the smaller
// count needs; the remaining high bits of the other coordinate follow above them. For a square
// power-of-two texture this is the plain Morton order.
uint32_t pvrtcPacketIndex(uint32_t x, uint32_t y, uint32_t xBlocks, uint32_t yBlocks);

}  // namespace codec
