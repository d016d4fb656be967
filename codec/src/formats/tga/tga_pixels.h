#pragma once

#include <cstdint>
#include <span>

#include "formats/tga/tga_info.h"

namespace codec {

// How one stored pixel becomes image channels: 8-bit values (an index, or red with green and
// blue 0), 16-bit 5-5-5 with the attribute bit as alpha where the header declares alpha bits,
// 24-bit blue, green, red and 32-bit blue, green, red, alpha. Into one channel (a colour-mapped
// image) a wider pixel goes as the index it stores.
class TgaPixelReader {
  public:
    TgaPixelReader(int depth, int outChannels, bool attributeAlpha)
        : depth_(depth),
          bytes_(depth / 8),
          outChannels_(outChannels),
          attributeAlpha_(attributeAlpha) {}

    int bytesPerPixel() const { return bytes_; }
    void convert(const uint8_t* src, uint8_t* dst) const;

  private:
    int depth_;
    int bytes_;
    int outChannels_;
    bool attributeAlpha_;
};

// A 5-bit field widened to 8 bits, rounded (31 gives 255).
inline uint8_t widen5(uint32_t v) {
    return static_cast<uint8_t>((v * 255 + 15) / 31);
}

// Run-length packets from data[pos] on, read a row at a time: a header byte c gives
// (c & 0x7F) + 1 pixels, one value repeated when bit 7 is set, else that many values. Packets
// may cross rows. The data may end between pixels (the pixels after stay as the caller left
// them); a pixel cut off by the end is a range error.
class TgaRlePackets {
  public:
    TgaRlePackets(std::span<const uint8_t> data, int64_t pos, const TgaPixelReader& reader,
                  int outChannels)
        : data_(data), pos_(pos), reader_(reader), outChannels_(outChannels) {}

    // The next pixels into out (count pixels of the reader's output); how many were written,
    // fewer than count when the data ends.
    int64_t read(uint8_t* out, int64_t count);

  private:
    const uint8_t* pixelAt(int64_t at) const;

    std::span<const uint8_t> data_;
    int64_t pos_;
    const TgaPixelReader& reader_;
    int outChannels_;
    int64_t left_ = 0;  // pixels still to come of the current packet
    bool run_ = false;
    uint8_t value_[4] = {};  // a run packet's pixel
};

}  // namespace codec
