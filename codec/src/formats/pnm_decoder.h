#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/decode_info.h"
#include "formats/decoder.h"
#include "util/input_buffer.h"

namespace codec {

enum class PnmFormat { pbm, pgm2, pgm5, ppm3, ppm6 };

// "PnmFormat.ppm6"
std::string toString(PnmFormat format);

class PnmInfo : public DecodeInfo {
  public:
    int64_t width = 0;
    int64_t height = 0;
    PnmFormat format = PnmFormat::pbm;
};

// Plain PBM (P1), plain and raw PGM (P2, P5) and PPM (P3, P6); raw PBM (P4) is recognised and
// refused with an error. Tokens are separated by any white space and a "#" that begins a token
// comments out the rest of its line, in the header and in the plain rasters alike; plain PBM
// samples are single digits, with or without separators. Samples are scaled from 0..maxval to
// the range of the channel format that maxval selects.
class PnmDecoder : public Decoder {
  public:
    using Decoder::Decoder;

    std::optional<PnmInfo> info;
    std::optional<InputBuffer> input;

  protected:
    // The magic number, width and height; nothing for another magic number or an empty side;
    // throws for P4.
    const PnmInfo* startDecodeContent(std::span<const uint8_t> bytes) override;
    // The pixels after startDecode; nothing without a start or for a maxval below 1.
    std::optional<Image> decodeFrameContent(int frame) override;
    std::optional<Image> decodeContent(std::span<const uint8_t> bytes,
                                       std::optional<int> frame) override;
    // After any comment lines, the data begins with P1 to P6 as a token of its own.
    bool isValidContent(std::span<const uint8_t> bytes) override;

  private:
    // A new cursor over the bytes, moved past the magic number; the number, or empty when the
    // data does not begin with one.
    std::string_view magicNumber(std::span<const uint8_t> bytes);
    // Skips white space and comments.
    void skipSeparators();
    // The next run of non-white-space bytes; empty at the end of the data.
    std::string_view nextToken();
    // The next token as a decimal (or 0x-prefixed hexadecimal) integer; 0 when it is not one.
    int64_t parseNextInt();
    // Throws "Truncated PNM data" unless the data holds at least this many more bytes.
    void checkLength(int channels, int bytesPerSample) const;
};

}  // namespace codec
