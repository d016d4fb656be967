#pragma once

namespace codec {

// What the decoder keeps of a JFIF APP0 segment.
struct JpegJfif {
    int thumbWidth = 0;
    int thumbHeight = 0;
};

}  // namespace codec
