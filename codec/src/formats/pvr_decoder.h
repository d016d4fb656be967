#pragma once

#include <memory>

#include "formats/decoder.h"

namespace codec {

class PvrDecoder : public Decoder {
  public:
    explicit PvrDecoder(int64_t maxPixels = defaultMaxPixels) : Decoder(maxPixels) {}

    // Reads the header: a PvrAppleInfo, Pvr3Info or Pvr2Info, or nothing.
    const DecodeInfo* startDecode(std::span<const uint8_t> bytes) override;
    // The pixel decoder for this format is not built yet: a recognised file gives no image.
    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt) override;

    std::span<const uint8_t> data;  // the bytes of the last start that recognised a file
    std::unique_ptr<DecodeInfo> info;

  protected:
    // A PVR version 2 or 3 header, or a raw square 4-bit PVRTC texture.
    bool isValidContent(std::span<const uint8_t> bytes) override;
};

}  // namespace codec
