#pragma once

#include <memory>

#include "formats/decoder.h"
#include "formats/psd/psd_image.h"

namespace codec {

// PSD documents (version 1, 8 or 16 bits, grey, RGB, CMYK or Lab): the result is the merged
// image; layers are read and checked but not composed.
class PsdDecoder : public Decoder {
  public:
    using Decoder::Decoder;

    int numFrames() const override { return info ? 1 : 0; }

    std::unique_ptr<PsdImage> info;

  protected:
    // Reads the header and splits the sections; the document is kept also when it is not PSD.
    const DecodeInfo* startDecodeContent(std::span<const uint8_t> bytes) override;
    // The merged image of the document of startDecode, once: a second call gives nothing. The
    // frame number is ignored.
    std::optional<Image> decodeFrameContent(int frame) override;
    std::optional<Image> decodeContent(std::span<const uint8_t> bytes,
                                       std::optional<int> frame) override;
    // A PSD header with the signature "8BPS", version 1 and its sections readable.
    bool isValidContent(std::span<const uint8_t> bytes) override;
};

}  // namespace codec
