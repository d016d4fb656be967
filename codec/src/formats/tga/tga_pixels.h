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

// Expands run-length packets from data[pos] into `out` (count pixels of the reader's output):
// a header byte c gives (c & 0x7F) + 1 pixels, one value repeated when bit 7 is set, else that
// many values. Packets may cross rows. Decoding stops when every pixel is written or the data
// ends between pixels (the rest stays 0); a pixel cut off by the end is a range error.
void expandTgaRle(std::span<const uint8_t> data, int64_t pos, const TgaPixelReader& reader,
                  std::span<uint8_t> out, int outChannels);

}  // namespace codec
