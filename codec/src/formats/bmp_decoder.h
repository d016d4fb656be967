#pragma once

#include "formats/decoder.h"

namespace codec {

class BmpDecoder : public Decoder {
  public:
    explicit BmpDecoder(int64_t maxPixels = defaultMaxPixels, bool forceRgba = false)
        : forceRgba(forceRgba), maxPixels(maxPixels) {}

    // "BM", at least 18 bytes, and an information header size from 12 to 124.
    bool isValidFile(std::span<const uint8_t> bytes) override;
    // The pixel decoder for this format is not built yet: a recognised file gives no image.
    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt) override;

    bool forceRgba;
    int64_t maxPixels;
};

}  // namespace codec
