/*
 * Turns the frame header into canvas units with five 24-bit reads and a flag byte, 16 bytes in
 * stored order, so the cursor ends on the frame's own data.
 */
#include "formats/webp/webp_frame.h"

namespace codec {

InternalWebPFrame InternalWebPFrame::read(InputBuffer& input, int64_t chunkSize) {
    InternalWebPFrame f;
    f.x = int64_t{input.readUint24()} * 2;
    f.y = int64_t{input.readUint24()} * 2;
    f.width = int64_t{input.readUint24()} + 1;
    f.height = int64_t{input.readUint24()} + 1;
    f.duration = input.readUint24();
    const uint8_t flags = input.readByte();
    f.clearFrame = (flags & 1) != 0;
    f.blendFrame = (flags & 2) == 0;
    f.framePosition = input.position();
    f.frameSize = chunkSize - 16;
    return f;
}

}  // namespace codec
