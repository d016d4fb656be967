#pragma once

#include <memory>

#include "formats/decoder.h"

namespace codec {

class PvrDecoder : public Decoder {
  public:
    explicit PvrDecoder(int64_t maxPixels = defaultMaxPixels) : Decoder(maxPixels) {}

    // Reads the header: a PvrAppleInfo, Pvr3Info or Pvr2Info, or nothing.
    const DecodeInfo* startDecode(std::span<const uint8_t> bytes) override;
    // The first surface's first level; nothing for a layout that is not decoded. The frame
    // number is ignored.
    std::optional<Image> decodeFrame(int frame) override;
    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt) override;

    // 4-bit PVRTC texture data to a width × height image of 3 or 4 channels. Throws when the
    // data holds fewer packets than the texture needs.
    static Image decodeRgb4bpp(int width, int height, std::span<const uint8_t> data);
    static Image decodeRgba4bpp(int width, int height, std::span<const uint8_t> data);

    std::span<const uint8_t> data;  // the bytes of the last start that recognised a file
    std::unique_ptr<DecodeInfo> info;

  protected:
    // A PVR version 2 or 3 header, or a raw square 4-bit PVRTC texture.
    bool isValidContent(std::span<const uint8_t> bytes) override;
};

}  // namespace codec
