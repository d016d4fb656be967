#pragma once

#include "formats/decoder.h"

namespace codec {

class BmpDecoder : public Decoder {
  public:
    explicit BmpDecoder(int64_t maxPixels = defaultMaxPixels, bool forceRgba = false)
        : Decoder(maxPixels), forceRgba(forceRgba) {}

    // The pixel decoder for this format is not built yet: a recognised file gives no image.
    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt) override;

    bool forceRgba;

  protected:
    // "BM", at least 18 bytes, and an information header size from 12 to 124.
    bool isValidContent(std::span<const uint8_t> bytes) override;
};

}  // namespace codec
