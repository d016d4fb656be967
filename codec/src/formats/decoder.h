#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "formats/decode_info.h"
#include "formats/decode_limits.h"
#include "image/image.h"

namespace codec {

// The base of the twelve decoders. It holds what every decoder shares:
// - the limits `limits` of what a decode may allocate, open to callers so that detection, tests
//   and fuzz targets lower them through a Decoder pointer; the pixel limit among them, set by
//   the constructor (default defaultMaxPixels; a limit below 1 means no limit), is also reached
//   as `maxPixels`;
// - the content test: isValidFile is not virtual; it runs the decoder's isValidContent under a
//   guard that turns every failure into a no, so that a content test never throws and none
//   needs its own catch.
// Concrete decoders run the bodies of decode, decodeFrame and startDecode inside guardDecode, so
// that every failure leaves them as an ImageException.
class Decoder {
  public:
    static constexpr int64_t defaultMaxPixels = DecodeLimits::defaultMaxPixels;

    virtual ~Decoder() = default;

    // The content test: yes when the bytes are this decoder's format; no (never an exception)
    // otherwise.
    bool isValidFile(std::span<const uint8_t> bytes) noexcept;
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

    DecodeLimits limits;
    int64_t& maxPixels = limits.maxPixels;

  protected:
    explicit Decoder(int64_t maxPixels = defaultMaxPixels) : limits{.maxPixels = maxPixels} {}
    // A copy keeps its own limits, with maxPixels naming the copy's pixel limit.
    Decoder(const Decoder& other) : limits(other.limits) {}
    Decoder& operator=(const Decoder& other) {
        limits = other.limits;
        return *this;
    }

    // The format's own content test, run by isValidFile; it may throw (a read past the end, a
    // bad allocation): any exception answers no.
    virtual bool isValidContent(std::span<const uint8_t> bytes) = 0;
};

}  // namespace codec
