#pragma once

#include <memory>

#include "formats/decoder.h"
#include "formats/exr/exr_image.h"

namespace codec {

// OpenEXR: single-part flat images in scan-line blocks or tiles (full resolution), compressed
// with none, RLE, ZIPS, ZIP, PIZ or PXR24. The whole file is read in startDecode.
class ExrDecoder : public Decoder {
  public:
    explicit ExrDecoder(int64_t maxPixels = defaultMaxPixels) : Decoder(maxPixels) {}

    // Reads the file, pixels included; a failure keeps the previous file.
    const ExrImage* startDecode(std::span<const uint8_t> bytes) override;
    // The first part's image, or nothing before a successful startDecode; `frame` is not used.
    std::optional<Image> decodeFrame(int frame) override;
    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt) override;

    std::unique_ptr<ExrImage> exrImage;

  protected:
    // The OpenEXR magic number, version 2 and no flags but tiled and long names.
    bool isValidContent(std::span<const uint8_t> bytes) override;
};

}  // namespace codec
