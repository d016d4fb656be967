#pragma once

#include "formats/decoder.h"

namespace codec {

class WebPDecoder : public Decoder {
  public:
    explicit WebPDecoder(int64_t maxPixels = defaultMaxPixels) : Decoder(maxPixels) {}

    // The pixel decoder for this format is not built yet: a recognised file gives no image.
    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt) override;

  protected:
    // "RIFF" at 0 and "WEBP" at 8 (the RIFF size is not tested).
    bool isValidContent(std::span<const uint8_t> bytes) override;
};

}  // namespace codec
