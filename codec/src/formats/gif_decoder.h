#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/decoder.h"
#include "formats/gif/gif_info.h"
#include "util/input_buffer.h"
#include "util/lzw.h"

namespace codec {

// GIF 87a and 89a, still and animated. One decoder serves one file: startDecode once, then
// decodeFrame as often as needed, or decode alone.
class GifDecoder : public Decoder {
  public:
    using Decoder::Decoder;

    std::optional<GifInfo> info;

  protected:
    // Reads the screen descriptor and lists the frames; nothing when the bytes are not a GIF.
    // The bytes must outlive the decoder's use of them.
    const GifInfo* startDecodeContent(std::span<const uint8_t> bytes) override;
    // One frame as stored, at its own size, indexed; nothing when it does not fit on the screen
    // or the number is out of range.
    std::optional<Image> decodeFrameContent(int frame) override;
    // A still file gives its frame; an animation gives canvases of the first frame's size, one
    // per frame, each the one before with that frame's disposal applied and the next drawn.
    std::optional<Image> decodeContent(std::span<const uint8_t> bytes,
                                       std::optional<int> frame) override;
    // "GIF87a" or "GIF89a", the screen descriptor and the global colour table it announces.
    bool isValidContent(std::span<const uint8_t> bytes) override;

  private:
    bool readInfo();
    void scanBlocks();
    void readGraphicsControlExt();
    void readApplicationExt();
    void skipRemainder();
    void listFrame(InternalGifImageDesc desc);
    std::optional<Image> decodeAnimation();

    // The graphic control values waiting for the next image descriptor.
    int transparentFlag_ = 0;
    int disposal_ = 0;
    int transparentIndex_ = 0;
    int delay_ = 0;
    int loopCount_ = 0;
    InputBuffer input_;
    LzwDecoder lzw_;
    std::vector<uint8_t> row_;
};

}  // namespace codec
