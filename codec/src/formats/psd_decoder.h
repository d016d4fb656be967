#pragma once

#include "formats/decoder.h"

namespace codec {

class PsdDecoder : public Decoder {
  public:
    explicit PsdDecoder(int64_t maxPixels = defaultMaxPixels) : Decoder(maxPixels) {}

    // The pixel decoder for this format is not built yet: a recognised file gives no image.
    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt) override;

  protected:
    // A PSD header with the signature "8BPS", version 1 and its sections readable.
    bool isValidContent(std::span<const uint8_t> bytes) override;
};

}  // namespace codec
