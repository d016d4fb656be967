#pragma once

#include <memory>

#include "formats/decoder.h"

namespace codec {

class PvrDecoder : public Decoder {
  public:
    using Decoder::Decoder;

    // 4-bit PVRTC texture data to a width × height image of 3 or 4 channels. Throws when the
    // data holds fewer packets than the texture needs.
    static Image decodeRgb4bpp(int width, int height, std::span<const uint8_t> data);
    static Image decodeRgba4bpp(int width, int height, std::span<const uint8_t> data);

    std::span<const uint8_t> data;  // the bytes of the last start that recognised a file
    std::unique_ptr<DecodeInfo> info;

  protected:
    // Reads the header: a PvrAppleInfo, Pvr3Info or Pvr2Info, or nothing.
    const DecodeInfo* startDecodeContent(std::span<const uint8_t> bytes) override;
    // The first surface's first level; nothing for a layout that is not decoded. The frame
    // number is ignored.
    std::optional<Image> decodeFrameContent(int frame) override;
    std::optional<Image> decodeContent(std::span<const uint8_t> bytes,
                                       std::optional<int> frame) override;
    // A PVR version 2 or 3 header, or a raw square 4-bit PVRTC texture.
    bool isValidContent(std::span<const uint8_t> bytes) override;
};

}  // namespace codec
