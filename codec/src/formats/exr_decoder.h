#pragma once

#include <memory>

#include "formats/decoder.h"
#include "formats/exr/exr_image.h"

namespace codec {

// OpenEXR: single-part flat images in scan-line blocks or tiles (full resolution), compressed
// with none, RLE, ZIPS, ZIP, PIZ or PXR24. The whole file is read in startDecode.
class ExrDecoder : public Decoder {
  public:
    using Decoder::Decoder;

    std::unique_ptr<ExrImage> exrImage;

  protected:
    // Reads the file, pixels included; a failure keeps the previous file.
    const ExrImage* startDecodeContent(std::span<const uint8_t> bytes) override;
    // The first part's image, or nothing before a successful startDecode; `frame` is not used.
    std::optional<Image> decodeFrameContent(int frame) override;
    std::optional<Image> decodeContent(std::span<const uint8_t> bytes,
                                       std::optional<int> frame) override;
    // The OpenEXR magic number, version 2 and no flags but tiled and long names.
    bool isValidContent(std::span<const uint8_t> bytes) override;
};

}  // namespace codec
