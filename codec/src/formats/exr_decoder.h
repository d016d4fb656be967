#pragma once

#include "formats/decoder.h"

namespace codec {

class ExrDecoder : public Decoder {
  public:
    explicit ExrDecoder(int64_t maxPixels = defaultMaxPixels) : Decoder(maxPixels) {}

    // The pixel decoder for this format is not built yet: a recognised file gives no image.
    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt) override;

  protected:
    // The OpenEXR magic number, version 2 and no flags but tiled and long names.
    bool isValidContent(std::span<const uint8_t> bytes) override;
};

}  // namespace codec
