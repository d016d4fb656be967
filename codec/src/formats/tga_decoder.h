#pragma once

#include <optional>

#include "formats/decoder.h"
#include "formats/tga/tga_info.h"
#include "util/input_buffer.h"

namespace codec {

// Truevision TGA: colour-mapped and true-colour images, uncompressed or run-length encoded, in
// the row order and direction their descriptor gives.
class TgaDecoder : public Decoder {
  public:
    using Decoder::Decoder;

    std::optional<TgaInfo> info;  // the header of the last content test or start

  protected:
    // The header, image identification and colour map; nothing for a header that is not valid
    // or has an empty side.
    const TgaInfo* startDecodeContent(std::span<const uint8_t> bytes) override;
    // The pixels after startDecode; nothing for the types not decoded (greyscale, reserved) and
    // for colour-mapped images whose indices are not 8 bits.
    std::optional<Image> decodeFrameContent(int frame) override;
    std::optional<Image> decodeContent(std::span<const uint8_t> bytes,
                                       std::optional<int> frame) override;
    // A TGA header with a known pixel depth and a consistent colour map.
    bool isValidContent(std::span<const uint8_t> bytes) override;

  private:
    InputBuffer input_;
};

}  // namespace codec
