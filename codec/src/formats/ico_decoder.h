#pragma once

#include <optional>

#include "formats/decoder.h"
#include "formats/ico/ico_info.h"
#include "util/input_buffer.h"

namespace codec {

// Windows icons: every directory entry, a PNG file or a bitmap with its transparency mask,
// becomes one frame, in directory order.
class IcoDecoder : public Decoder {
  public:
    using Decoder::Decoder;

    std::optional<IcoInfo> info;  // the directory of the last content test or start

  protected:
    // The directory; nothing when it is not an icon directory.
    const IcoInfo* startDecodeContent(std::span<const uint8_t> bytes) override;
    // One entry: through the PNG decoder, or as an 8-bit RGBA bitmap with its mask applied.
    // Nothing for an entry number past the directory or a bitmap refused by its header.
    std::optional<Image> decodeFrameContent(int frame) override;
    // Every entry that gives an image, the first holding the others as its frames.
    std::optional<Image> decodeContent(std::span<const uint8_t> bytes,
                                       std::optional<int> frame) override;
    // An icon directory of type 1 with entries, all of which can be read.
    bool isValidContent(std::span<const uint8_t> bytes) override;

  private:
    std::optional<Image> decodeBitmap(const InputBuffer& entry);

    InputBuffer input_;
};

}  // namespace codec
