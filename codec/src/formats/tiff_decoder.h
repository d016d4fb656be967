#pragma once

#include "formats/decoder.h"
#include "formats/tiff/tiff_info.h"
#include "formats/tiff/tiff_tile.h"
#include "util/input_buffer.h"

namespace codec {

class TiffDecoder : public Decoder {
  public:
    using Decoder::Decoder;

    // The header and the chain of directories (at most maxDirectories, each offset once);
    // nothing when the bytes are not TIFF or the first directory is unreadable or describes no
    // image. With firstImageOnly the chain stops after the first directory.
    static std::optional<TiffInfo> readHeader(
        InputBuffer& input, bool firstImageOnly = false,
        int64_t maxDirectories = DecodeLimits{}.maxDirectories);

    const TiffInfo* info() const { return info_ ? &*info_ : nullptr; }

  protected:
    // The pages, while together they fit the pixel and byte limits: the first is the result, the
    // others its frames (of type page). Nothing when the bytes are not TIFF.
    std::optional<Image> decodeContent(std::span<const uint8_t> bytes,
                                       std::optional<int> frame) override;
    // One page of the file that decode read last.
    std::optional<Image> decodeFrameContent(int frame) override;
    // A TIFF header whose first directory describes an image of non-zero size.
    bool isValidContent(std::span<const uint8_t> bytes) override;

  private:
    InputBuffer input_;
    std::optional<TiffInfo> info_;
    TiffBitReversedFile reversed_;  // the file as its fill order 2 pages read it
};

}  // namespace codec
