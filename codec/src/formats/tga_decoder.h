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
    explicit TgaDecoder(int64_t maxPixels = defaultMaxPixels) : Decoder(maxPixels) {}

    // The header, image identification and colour map; nothing for a header that is not valid
    // or has an empty side.
    const TgaInfo* startDecode(std::span<const uint8_t> bytes) override;
    // The pixels after startDecode; nothing for the types not decoded (greyscale, reserved) and
    // for colour-mapped images whose indices are not 8 bits.
    std::optional<Image> decodeFrame(int frame) override;
    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt) override;

    std::optional<TgaInfo> info;  // the header of the last content test or start

  protected:
    // A TGA header with a known pixel depth and a consistent colour map.
    bool isValidContent(std::span<const uint8_t> bytes) override;

  private:
    std::optional<Image> decodeFrameUnguarded();

    InputBuffer input_;
};

}  // namespace codec
