#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "formats/bmp/bmp_info.h"

namespace codec {

// Turns the stored rows of a bitmap into 8-bit rows of the image: red, green, blue (16 and 24
// bits), red, green, blue, alpha (32 bits, and every depth when palettes are expanded), with
// the channel masks looked up in tables made once.
class BmpRowDecoder {
  public:
    BmpRowDecoder(const BmpInfo& info, bool expandPalette);

    int outChannels() const { return outChannels_; }
    // One stored row of `width` pixels into width × outChannels() bytes.
    void decode(const uint8_t* src, uint8_t* dst, int64_t width) const;

  private:
    struct Channel {
        BmpChannelMask mask;
        std::vector<uint8_t> table;  // 0..max scaled to 0..255, when max fits 16 bits
        uint8_t operator()(uint32_t v) const;
    };
    void decodeIndices(const uint8_t* src, uint8_t* dst, int64_t width) const;
    void decodeMasked(const uint8_t* src, uint8_t* dst, int64_t width) const;

    const BmpInfo& info_;
    int outChannels_;
    bool ignoreAlpha_;
    Channel red_, green_, blue_, alpha_;
};

// Decodes run-length rows (rle8 at 8 bits, rle4 at 4 bits) from the input's position and hands
// each of the height rows, in stored row order, to `row` as width palette indices, one row in
// memory at a time; pixels the runs skip are 0. Data that ends before every row is complete
// fails with "Truncated BMP data".
void decodeBmpRle(InputBuffer& input, const BmpInfo& info,
                  const std::function<void(int64_t j, const uint8_t* indices)>& row);

}  // namespace codec
