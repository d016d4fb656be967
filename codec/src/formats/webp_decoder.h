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
    explicit WebPDecoder(int64_t maxPixels = defaultMaxPixels) : Decoder(maxPixels) {}

    // Walks the chunks and reads the bitstream header of a still file; nothing when the bytes
    // hold no decodable bitstream or animation.
    const WebPInfo* startDecode(std::span<const uint8_t> bytes) override;
    // One frame's image (an animation frame as stored, not composed); a still file's image
    // whatever the index.
    std::optional<Image> decodeFrame(int frame) override;
    // A still image, or an animation's composed canvases as the frames of the first.
    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt) override;

    const std::optional<InternalWebPInfo>& info() const { return info_; }

  protected:
    // "RIFF" at 0 and "WEBP" at 8 (the RIFF size is not tested).
    bool isValidContent(std::span<const uint8_t> bytes) override;

  private:
    std::optional<Image> decodeFrameIndex(int index);
    std::optional<Image> decodeFrameData(const InputBuffer& data, const InternalWebPFrame& frame);
    std::optional<Image> decodeAnimation();

    std::optional<InternalWebPInfo> info_;
    std::optional<InputBuffer> input_;
};

}  // namespace codec
