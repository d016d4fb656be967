#pragma once

#include "formats/decoder.h"

namespace codec {

class ExrDecoder : public Decoder {
  public:
    explicit ExrDecoder(int64_t maxPixels = defaultMaxPixels) : maxPixels(maxPixels) {}

    // The OpenEXR magic number, version 2 and no flags but tiled and long names.
    bool isValidFile(std::span<const uint8_t> bytes) override;
    // The pixel decoder for this format is not built yet: a recognised file gives no image.
    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt) override;

    int64_t maxPixels;
};

}  // namespace codec
