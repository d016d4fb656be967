#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "formats/decode_info.h"
#include "image/image.h"

namespace codec {

// The base of the twelve decoders. Each concrete decoder holds its own pixel limit, set by its
// constructor (default defaultMaxPixels; a limit below 1 means no limit), and runs the bodies
// of decode, decodeFrame and startDecode inside guardDecode, so that every failure leaves it as
// an ImageException.
class Decoder {
  public:
    static constexpr int64_t defaultMaxPixels = 268435456;  // 2^28

    virtual ~Decoder() = default;

    // The content test: answers no rather than failing.
    virtual bool isValidFile(std::span<const uint8_t> bytes) = 0;
    // Reads the header; the summary belongs to the decoder. Nothing when the decoder has no
    // header step or the bytes are not its format.
    virtual const DecodeInfo* startDecode(std::span<const uint8_t> /*bytes*/) { return nullptr; }
    // Decodes one frame after startDecode.
    virtual std::optional<Image> decodeFrame(int /*frame*/) { return std::nullopt; }
    // Decodes the whole file; the frames decoded become the frames of the result. Nothing when
    // the decoder made no image of these bytes and raised no error.
    virtual std::optional<Image> decode(std::span<const uint8_t> bytes,
                                        std::optional<int> frame = std::nullopt) = 0;
    // Frames after startDecode (only the PSD decoder counts them).
    virtual int numFrames() const { return 0; }

  protected:
    Decoder() = default;
    Decoder(const Decoder&) = default;
    Decoder& operator=(const Decoder&) = default;
};

}  // namespace codec
