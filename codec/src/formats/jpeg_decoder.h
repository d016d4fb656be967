#pragma once

#include "formats/decoder.h"

namespace codec {

// Baseline, extended sequential and progressive Huffman-coded JPEG, to an 8-bit RGB image
// turned upright by its EXIF orientation.
class JpegDecoder : public Decoder {
  public:
    using Decoder::Decoder;

  protected:
    std::optional<Image> decodeContent(std::span<const uint8_t> bytes,
                                       std::optional<int> frame) override;
    // FF D8 followed by a segment structure that holds a frame and a scan.
    bool isValidContent(std::span<const uint8_t> bytes) override;
};

}  // namespace codec
