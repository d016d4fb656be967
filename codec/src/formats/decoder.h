#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "formats/decode_info.h"
#include "formats/decode_limits.h"
#include "image/image.h"

namespace codec {

// The base of the formats' decoders (imageFormats(), formats.h). It holds what every decoder
// shares:
// - the limits `limits` of what a decode may allocate, open to callers so that detection, tests
//   and fuzz targets lower them through a Decoder pointer; the pixel limit among them, set by
//   the constructor (default defaultMaxPixels; a limit below 1 means no limit), is also reached
//   as `maxPixels`; decoders take the constructor with `using Decoder::Decoder;`;
// - the guard: the entry points are not virtual. decode, decodeFrame and startDecode run the
//   decoder's decodeContent, decodeFrameContent and startDecodeContent inside guardDecode, so
//   that every failure leaves them as an ImageException; isValidFile runs isValidContent under a
//   guard that turns every failure into a no, so that a content test never throws. A decoder
//   writes its bodies plainly, raising ImageException for its own messages, and needs no guard
//   or catch of its own.
// Where a new format's other pieces go (its folder, kernels, detection, tests, fuzz target): the
// codec entry of the README's folder list.
class Decoder {
  public:
    static constexpr int64_t defaultMaxPixels = DecodeLimits::defaultMaxPixels;

    explicit Decoder(int64_t maxPixels = defaultMaxPixels) : limits{.maxPixels = maxPixels} {}
    virtual ~Decoder() = default;

    // The content test: yes when the bytes are this decoder's format; no (never an exception)
    // otherwise.
    bool isValidFile(std::span<const uint8_t> bytes) noexcept;
    // Reads the header; the summary belongs to the decoder. Nothing when the decoder has no
    // header step or the bytes are not its format.
    const DecodeInfo* startDecode(std::span<const uint8_t> bytes);
    // Decodes one frame after startDecode.
    std::optional<Image> decodeFrame(int frame);
    // Decodes the whole file; the frames decoded become the frames of the result. Nothing when
    // the decoder made no image of these bytes and raised no error.
    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt);
    // Frames after startDecode (only the PSD decoder counts them).
    virtual int numFrames() const { return 0; }

    DecodeLimits limits;
    int64_t& maxPixels = limits.maxPixels;

  protected:
    // A copy keeps its own limits, with maxPixels naming the copy's pixel limit.
    Decoder(const Decoder& other) : limits(other.limits) {}
    Decoder& operator=(const Decoder& other) {
        limits = other.limits;
        return *this;
    }

    // The format's own content test, run by isValidFile; it may throw (a read past the end, a
    // bad allocation): any exception answers no.
    virtual bool isValidContent(std::span<const uint8_t> bytes) = 0;
    // The bodies of startDecode, decodeFrame and decode, run inside the guard. A decoder's own
    // calls among them (decode starting and decoding a frame) call these directly.
    virtual const DecodeInfo* startDecodeContent(std::span<const uint8_t> /*bytes*/) {
        return nullptr;
    }
    virtual std::optional<Image> decodeFrameContent(int /*frame*/) { return std::nullopt; }
    virtual std::optional<Image> decodeContent(std::span<const uint8_t> bytes,
                                               std::optional<int> frame) = 0;
};

}  // namespace codec
