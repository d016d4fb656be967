#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "formats/decoder.h"
#include "formats/png/png_info.h"
#include "util/input_buffer.h"

namespace codec {

// PNG and animated PNG. One decoder serves one file: startDecode once, then decodeFrame as
// often as needed, or decode alone.
class PngDecoder : public Decoder {
  public:
    using Decoder::Decoder;

    InternalPngInfo info;

  protected:
    // Walks the chunks up to IEND and fills `info`; nothing when the bytes are not a PNG this
    // decoder accepts. The bytes must outlive the decoder's use of them.
    const PngInfo* startDecodeContent(std::span<const uint8_t> bytes) override;
    // Frame 0 (and every frame of a still file) is the image of the IDAT chunks; frame k >= 1 of
    // an animated file is the k-th fcTL frame alone, at its own size. Nothing when the image
    // data is damaged or ends early.
    std::optional<Image> decodeFrameContent(int frame) override;
    // Without a frame number, an animated file gives all its frames composed onto full-size
    // canvases.
    std::optional<Image> decodeContent(std::span<const uint8_t> bytes,
                                       std::optional<int> frame) override;
    // The eight signature bytes 137 80 78 71 13 10 26 10.
    bool isValidContent(std::span<const uint8_t> bytes) override;

  private:
    // Handles one chunk; false when the file is not one the decoder accepts.
    bool readChunk(uint32_t type, int64_t start, int64_t length);

    InputBuffer input_;
};

}  // namespace codec
