#pragma once

#include "formats/decoder.h"

namespace codec {

class PsdDecoder : public Decoder {
  public:
    explicit PsdDecoder(int64_t maxPixels = defaultMaxPixels) : maxPixels(maxPixels) {}

    // A PSD header with the signature "8BPS", version 1 and its sections readable.
    bool isValidFile(std::span<const uint8_t> bytes) override;
    // The pixel decoder for this format is not built yet: a recognised file gives no image.
    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt) override;

    int64_t maxPixels;
};

}  // namespace codec
