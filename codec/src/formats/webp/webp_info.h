#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "color/color.h"
#include "formats/decode_info.h"
#include "formats/webp/webp_frame.h"
#include "util/input_buffer.h"

namespace codec {

// Which payload the chunk walk met last.
enum class WebPFormat { undefined, lossy, lossless, animated };

// "WebPFormat.lossless"
std::string toString(WebPFormat format);

// What the chunk walk found in one file or one animation frame's data. The bitstream decoders
// write their size (and the lossless one its alpha hint and format) into it and take the ALPH
// cursor, EXIF text and ICC bytes from it.
class WebPInfo : public DecodeInfo {
  public:
    int64_t width = 0;   // canvas width, replaced by a still file's bitstream width
    int64_t height = 0;  // canvas height, likewise
    std::optional<Color> backgroundColor;  // ANIM, as RGBA
    bool hasAlpha = false;
    bool hasAnimation = false;  // VP8X flag: whether the file decodes as an animation
    WebPFormat format = WebPFormat::undefined;
    std::optional<std::vector<uint8_t>> iccp;
    std::string exif;  // one character per byte
    int64_t loopCount = 0;
    std::vector<InternalWebPFrame> frames;  // one per ANMF chunk, in file order
    int64_t numFrames = 0;
    std::optional<InputBuffer> alphaData;  // at the first byte of the ALPH payload
    int64_t vp8Position = 0;  // offset of the "VP8 " or "VP8L" payload from the walk's start
    int64_t vp8Size = 0;      // that payload's size as its chunk header gives it
};

// The decoder's own kind of WebPInfo.
class InternalWebPInfo : public WebPInfo {};

}  // namespace codec
