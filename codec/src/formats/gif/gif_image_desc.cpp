/*
 * Reads the fixed fields of an image descriptor and the colour table that may follow, leaving the
 * input at the frame's LZW data.
 */
#include "formats/gif/gif_image_desc.h"

namespace codec {

GifColorMap readGifColorMap(InputBuffer& input, int flags) {
    // The low three bits give 2 entries for 0 and 256 for 7.
    const int count = 1 << ((flags & 7) + 1);
    GifColorMap map(count);
    input.check(input.offset, int64_t{count} * 3);
    for (int i = 0; i < count; ++i) {
        const uint8_t r = input.readByte(), g = input.readByte(), b = input.readByte();
        map.palette->setRgb(i, r, g, b);
    }
    return map;
}

InternalGifImageDesc::InternalGifImageDesc(InputBuffer& input) {
    x = static_cast<int>(input.readUint16());
    y = static_cast<int>(input.readUint16());
    width = static_cast<int>(input.readUint16());
    height = static_cast<int>(input.readUint16());
    const int flags = input.readByte();
    interlaced = (flags & 0x40) != 0;
    if (flags & 0x80) colorMap = readGifColorMap(input, flags);
    // Taken after the colour table and relative to start, which decodeFrameContent adds back.
    inputPosition = input.offset - input.start;
}

}  // namespace codec
