#pragma once

#include "formats/decoder.h"

namespace codec {

class GifDecoder : public Decoder {
  public:
    explicit GifDecoder(int64_t maxPixels = defaultMaxPixels) : Decoder(maxPixels) {}

    // The pixel decoder for this format is not built yet: a recognised file gives no image.
    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt) override;

  protected:
    // GIF87a or GIF89a with a readable screen descriptor and global colour table.
    bool isValidContent(std::span<const uint8_t> bytes) override;
};

}  // namespace codec
