#pragma once

#include <cstdint>
#include <optional>

#include "formats/gif/gif_color_map.h"
#include "util/input_buffer.h"

namespace codec {

// One image descriptor of a GIF file and the graphic control values that came with it.
class GifImageDesc {
  public:
    virtual ~GifImageDesc() = default;

    int x = 0;  // left and top edge on the logical screen
    int y = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    // The local colour table, or a copy of the global table made to carry a transparent index.
    std::optional<GifColorMap> colorMap;
    int duration = 0;  // hundredths of a second
    int disposal = 0;  // 0 to 7
    int transparentIndex = -1;
};

// The decoder's own descriptor: where the frame's data starts.
class InternalGifImageDesc : public GifImageDesc {
  public:
    // Reads the descriptor after its 0x2C and its local colour table.
    explicit InternalGifImageDesc(InputBuffer& input);

    int64_t inputPosition = 0;  // of the LZW code-size byte, from the start of the bytes
};

// A colour table of 2^((flags & 7) + 1) entries of three bytes read from the input.
GifColorMap readGifColorMap(InputBuffer& input, int flags);

}  // namespace codec
