#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "color/color.h"
#include "formats/decode_info.h"
#include "formats/png/png_frame.h"
#include "image/image.h"

namespace codec {

// The header state of a PNG file as the chunk walk leaves it.
class PngInfo : public DecodeInfo {
  public:
    // True when the file holds at least one fcTL chunk.
    bool isAnimated() const { return !frames.empty(); }

    int64_t width = 0;
    int64_t height = 0;
    int bitDepth = 0;
    int colorType = -1;
    int filterMethod = 0;
    int interlaceMethod = 0;
    std::optional<std::vector<uint8_t>> palette;       // PLTE as read
    std::optional<std::vector<uint8_t>> transparency;  // tRNS as read
    // The bKGD colour of an indexed file (only the animation composition reads it).
    std::optional<Color> backgroundColor;
    std::string iccpName;
    std::optional<std::vector<uint8_t>> iccpData;  // the profile as stored, compressed
    TextData textData;                             // tEXt keyword -> text, in insertion order
    int64_t numFrames = 1;                         // acTL
    std::vector<InternalPngFrame> frames;          // fcTL, in file order
    std::vector<int64_t> idat;                     // positions of the IDAT length fields
};

// The decoder's own kind of PngInfo.
class InternalPngInfo : public PngInfo {};

}  // namespace codec
