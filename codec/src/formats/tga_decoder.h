#pragma once

#include "formats/decoder.h"
#include "formats/tga/tga_info.h"

namespace codec {

class TgaDecoder : public Decoder {
  public:
    explicit TgaDecoder(int64_t maxPixels = defaultMaxPixels) : Decoder(maxPixels) {}

    // The pixel decoder for this format is not built yet: a recognised file gives no image.
    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt) override;

    std::optional<TgaInfo> info;  // the header of the last content test

  protected:
    // A TGA header with a known pixel depth and a consistent colour map.
    bool isValidContent(std::span<const uint8_t> bytes) override;
};

}  // namespace codec
