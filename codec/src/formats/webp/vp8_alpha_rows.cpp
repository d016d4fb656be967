#include "formats/webp/vp8.h"

namespace codec {

// The alpha plane's decoder is not in the build yet: until it is, a frame with an ALPH chunk
// cannot be finished and gives no image.
const uint8_t* VP8::decompressAlphaRows(int row, int numRows) {
    if (row < 0 || numRows < 1 || row + numRows > height_) return nullptr;
    return nullptr;
}

}  // namespace codec
