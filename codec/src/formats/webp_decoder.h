#pragma once

#include <optional>

#include "formats/decoder.h"
#include "formats/webp/webp_info.h"
#include "util/input_buffer.h"

namespace codec {

// WebP files: a RIFF container holding one lossy or lossless bitstream, or an animation of
// such frames composed onto a canvas. One decoder serves one file at a time: startDecode, then
// decodeFrame; decode does both.
class WebPDecoder : public Decoder {
  public:
    using Decoder::Decoder;

    const std::optional<InternalWebPInfo>& info() const { return info_; }

  protected:
    // Walks the chunks and reads the bitstream header of a still file; nothing when the bytes
    // hold no decodable bitstream or animation.
    const WebPInfo* startDecodeContent(std::span<const uint8_t> bytes) override;
    // One frame's image (an animation frame as stored, not composed); a still file's image
    // whatever the index.
    std::optional<Image> decodeFrameContent(int frame) override;
    // A still image, or an animation's composed canvases as the frames of the first.
    std::optional<Image> decodeContent(std::span<const uint8_t> bytes,
                                       std::optional<int> frame) override;
    // "RIFF" at 0 and "WEBP" at 8 (the RIFF size is not tested).
    bool isValidContent(std::span<const uint8_t> bytes) override;

  private:
    std::optional<Image> decodeFrameData(const InputBuffer& data, const InternalWebPFrame& frame);
    std::optional<Image> decodeAnimation();

    std::optional<InternalWebPInfo> info_;
    std::optional<InputBuffer> input_;
};

}  // namespace codec
