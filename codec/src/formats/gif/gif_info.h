#pragma once

#include <optional>
#include <vector>

#include "color/color.h"
#include "formats/decode_info.h"
#include "formats/gif/gif_color_map.h"
#include "formats/gif/gif_image_desc.h"

namespace codec {

// The logical screen and the frames of a GIF file.
class GifInfo : public DecodeInfo {
  public:
    int width = 0;
    int height = 0;
    ColorUint8 backgroundColor{1};  // the background colour index
    std::optional<GifColorMap> globalColorTable;
    std::vector<InternalGifImageDesc> frames;
};

}  // namespace codec
