#pragma once

#include "formats/decoder.h"

namespace codec {

// Baseline, extended sequential and progressive Huffman-coded JPEG, to an 8-bit RGB image
// turned upright by its EXIF orientation.
class JpegDecoder : public Decoder {
  public:
    explicit JpegDecoder(int64_t maxPixels = defaultMaxPixels) : Decoder(maxPixels) {}

    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt) override;

  protected:
    // FF D8 followed by a segment structure that holds a frame and a scan.
    bool isValidContent(std::span<const uint8_t> bytes) override;
};

}  // namespace codec
