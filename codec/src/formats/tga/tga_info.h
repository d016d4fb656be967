#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/decode_info.h"
#include "util/input_buffer.h"

namespace codec {

enum class TgaImageType {
    none,
    palette,
    rgb,
    gray,
    reserved4,
    reserved5,
    reserved6,
    reserved7,
    reserved8,
    paletteRle,
    rgbRle,
    grayRle,
};

// "TgaImageType." and the member's name.
std::string toString(TgaImageType type);

// The 18-byte TGA header.
class TgaInfo : public DecodeInfo {
  public:
    int idLength = 0;
    int colorMapType = 0;
    TgaImageType imageType = TgaImageType::none;
    int colorMapOrigin = 0;  // palette index of the first colour-map entry
    int colorMapLength = 0;
    int colorMapDepth = 0;
    int width = 0;
    int height = 0;
    int pixelDepth = 0;
    int flags = 0;  // the image descriptor: alpha bits, column and row order
    std::optional<std::vector<uint8_t>> colorMap;
    int64_t imageOffset = 0;

    bool hasColorMap() const {
        return imageType == TgaImageType::palette || imageType == TgaImageType::paletteRle;
    }
    // Reads the header at the input's position; with fewer than 18 bytes left reads nothing.
    void read(InputBuffer& input);
    // An image type other than none, a known pixel depth, and a colour map exactly when the
    // type has one (at most 256 entries of 16, 24 or 32 bits).
    bool isValid() const;
};

}  // namespace codec
