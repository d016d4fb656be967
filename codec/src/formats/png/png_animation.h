#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "formats/png/png_info.h"
#include "image/image.h"

namespace codec {

// Composes the frames of an animated PNG onto full-size canvases: the first frame that decodes
// (palette expanded) is the result, every further frame is drawn onto a copy of the frame added
// before it after the previous frame's disposal, and a full-size frame at (0, 0) that replaces
// the canvas is kept as decoded. Frames that give nothing are left out. The pixel budget for
// all frames at full size is taken before any frame is decoded.
std::optional<Image> composePngAnimation(
    const PngInfo& info, int64_t maxPixels,
    const std::function<std::optional<Image>(int)>& decodeFrame);

}  // namespace codec
