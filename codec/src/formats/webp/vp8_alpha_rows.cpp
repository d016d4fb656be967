#include "formats/webp/vp8.h"
#include "formats/webp/webp_alpha.h"

namespace codec {

const uint8_t* VP8::decompressAlphaRows(int row, int numRows) {
    if (row < 0 || numRows < 1 || row + numRows > height_) return nullptr;
    if (row == 0) {
        alphaPlane_.assign(static_cast<size_t>(width_) * height_, 0);
        alphaDecoder_ = std::make_unique<WebPAlpha>(*alphaData_, width_, height_);
    }
    // Bands come in order from row 0, so the decoder exists here.
    if (alphaDecoder_ && !alphaDecoder_->isAlphaDecoded) {
        if (!alphaDecoder_->decode(row, numRows, alphaPlane_)) return nullptr;
    }
    return alphaPlane_.data() + static_cast<size_t>(row) * width_;
}

}  // namespace codec
