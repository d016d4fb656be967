#pragma once

#include <cstdint>

#include "formats/bmp/bmp_info.h"

namespace codec {

// The bitmap header of an icon entry: its stored height counts the colour rows and the mask
// rows, and a 32-bit entry with a 40-byte header keeps the alpha of its fourth bytes.
class IcoBmpInfo : public BmpInfo {
  public:
    IcoBmpInfo(InputBuffer& input, const BmpFileHeader& fileHeader) : BmpInfo(input, &fileHeader) {}

    int64_t height() const override { return BmpInfo::height() / 2; }
    bool ignoreAlphaChannel() const override {
        if (headerSize == kInfoHeaderSize && bitsPerPixel == 32) return false;
        return BmpInfo::ignoreAlphaChannel();
    }
    // Where the colour rows begin within the entry: after the header, the masks that follow a
    // 40-byte header and the colour table.
    int64_t pixelOffset() const;
};

}  // namespace codec
