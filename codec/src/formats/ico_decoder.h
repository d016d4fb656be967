#pragma once

#include "formats/decoder.h"
#include "formats/ico/ico_info.h"

namespace codec {

class IcoDecoder : public Decoder {
  public:
    explicit IcoDecoder(int64_t maxPixels = defaultMaxPixels) : Decoder(maxPixels) {}

    // The pixel decoder for this format is not built yet: a recognised file gives no image.
    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt) override;

    std::optional<IcoInfo> info;  // the directory of the last content test

  protected:
    // An icon directory (type 0 or 1) whose entries can all be read.
    bool isValidContent(std::span<const uint8_t> bytes) override;
};

}  // namespace codec
