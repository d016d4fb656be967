#pragma once

#include "formats/decoder.h"

namespace codec {

class PngDecoder : public Decoder {
  public:
    explicit PngDecoder(int64_t maxPixels = defaultMaxPixels) : maxPixels(maxPixels) {}

    // The eight signature bytes 137 80 78 71 13 10 26 10.
    bool isValidFile(std::span<const uint8_t> bytes) override;
    // The pixel decoder for this format is not built yet: a recognised file gives no image.
    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt) override;

    int64_t maxPixels;
};

}  // namespace codec
