#pragma once

#include <cstdint>
#include <span>

#include "formats/pvr/pvr_color.h"

namespace codec {

// A cursor on one 8-byte PVRTC packet: a 32-bit modulation word (2 bits per pixel of the 4 × 4
// block), then a 32-bit colour word, both little-endian. Setting a field of the colour word
// writes the word back into the data, so the cursor works over a copy the caller may change.
class PvrPacket {
  public:
    explicit PvrPacket(std::span<uint8_t> data) : rawData_(data) {}

    // Selects packet n and decodes its colour word; throws std::out_of_range when the packet
    // lies outside the data.
    void setIndex(uint32_t n);

    uint32_t wordIndex() const { return wordIndex_; }  // 2 × packet number
    uint32_t modulationData() const { return word(wordIndex_); }
    // The colour word as the fields give it.
    uint32_t colorData() const;

    bool usePunchthroughAlpha() const { return usePunchthroughAlpha_; }
    uint32_t colorA() const { return colorA_; }  // 14 bits
    bool colorAIsOpaque() const { return colorAIsOpaque_; }
    uint32_t colorB() const { return colorB_; }  // 15 bits
    bool colorBIsOpaque() const { return colorBIsOpaque_; }
    void setUsePunchthroughAlpha(bool v);
    void setColorA(uint32_t v);
    void setColorAIsOpaque(bool v);
    void setColorB(uint32_t v);
    void setColorBIsOpaque(bool v);

    PvrColorRgb getColorRgbA() const { return rgbOf(getColorRgbaA()); }
    PvrColorRgb getColorRgbB() const { return rgbOf(getColorRgbaB()); }
    PvrColorRgba getColorRgbaA() const { return expandPvrColorA(colorA_, colorAIsOpaque_); }
    PvrColorRgba getColorRgbaB() const { return expandPvrColorB(colorB_, colorBIsOpaque_); }

  private:
    static PvrColorRgb rgbOf(const PvrColorRgba& c) {
        PvrColorRgb rgb;
        rgb.r = c.r;
        rgb.g = c.g;
        rgb.b = c.b;
        return rgb;
    }
    uint32_t word(uint32_t index) const;
    void storeColorData();

    std::span<uint8_t> rawData_;
    uint32_t wordIndex_ = 0;
    bool usePunchthroughAlpha_ = false;
    uint32_t colorA_ = 0;
    bool colorAIsOpaque_ = false;
    uint32_t colorB_ = 0;
    bool colorBIsOpaque_ = false;
};

// The packet number of block (x, y) in a texture of xBlocks × yBlocks blocks: the low bits of
// x and y interleave (y on the even bits, x on the odd ones) for as many bits as the smaller
// count needs; the remaining high bits of the other coordinate follow above them. For a square
// power-of-two texture this is the plain Morton order.
uint32_t pvrtcPacketIndex(uint32_t x, uint32_t y, uint32_t xBlocks, uint32_t yBlocks);

}  // namespace codec
