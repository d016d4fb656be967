#pragma once

#include "formats/decoder.h"
#include "formats/tiff/tiff_info.h"
#include "util/input_buffer.h"

namespace codec {

class TiffDecoder : public Decoder {
  public:
    explicit TiffDecoder(int64_t maxPixels = defaultMaxPixels) : Decoder(maxPixels) {}

    // The pixel decoder for this format is not built yet: a recognised file gives no image.
    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt) override;

    // The header and the chain of directories (at most 1024, each offset once); nothing when
    // the bytes are not TIFF or the first directory is unreadable or describes no image. With
    // firstImageOnly the chain stops after the first directory.
    static std::optional<TiffInfo> readHeader(InputBuffer& input, bool firstImageOnly = false);

  protected:
    // A TIFF header whose first directory describes an image of non-zero size.
    bool isValidContent(std::span<const uint8_t> bytes) override;
};

}  // namespace codec
