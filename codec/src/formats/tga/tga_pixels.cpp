/*
 * Turns stored TGA pixels into 8-bit image channels and unpacks run-length packets through that
 * same conversion. The packet reader keeps its position, the rest of the current packet and the
 * run's converted value between calls, so a packet may start in one row and end in a later one.
 * Rows must therefore be read in order from one reader object.
 */
#include "formats/tga/tga_pixels.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace codec {

void TgaPixelReader::convert(const uint8_t* src, uint8_t* dst) const {
    if (outChannels_ == 1 && depth_ > 8) {
        // A colour-map index stored in more than a byte: its little-endian value, 0 where it
        // names no entry of the 256.
        uint32_t index = 0;
        // Starts at the highest byte: bytes 05 00 give 5, while 05 01 give 261, which is stored as
        // 0.
        for (int i = bytes_; i-- > 0;) index = index << 8 | src[i];
        dst[0] = index < 256 ? static_cast<uint8_t>(index) : 0;
        return;
    }
    switch (depth_) {
        case 8:
            dst[0] = src[0];
            if (outChannels_ >= 3) dst[1] = dst[2] = 0;
            if (outChannels_ == 4) dst[3] = 255;
            return;
        case 16: {
            const uint32_t v = uint32_t{src[0]} | uint32_t{src[1]} << 8;
            dst[0] = widen5((v >> 10) & 31);
            dst[1] = widen5((v >> 5) & 31);
            dst[2] = widen5(v & 31);
            // The attribute bit set means opaque.
            if (outChannels_ == 4) dst[3] = !attributeAlpha_ || (v & 0x8000) ? 255 : 0;
            return;
        }
        default:
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            if (outChannels_ == 4) dst[3] = depth_ == 32 ? src[3] : 255;
            return;
    }
}

const uint8_t* TgaRlePackets::pixelAt(int64_t at) const {
    const auto end = static_cast<int64_t>(data_.size());
    // Subtracting from the end also catches a position already past it, as the difference is then
    // negative.
    if (at < 0 || end - at < reader_.bytesPerPixel()) {
        throw std::out_of_range("TGA pixel past the end of the data");
    }
    return data_.data() + at;
}

int64_t TgaRlePackets::read(uint8_t* out, int64_t count) {
    const auto end = static_cast<int64_t>(data_.size());
    const int64_t bpp = reader_.bytesPerPixel();
    int64_t written = 0;
    while (written < count) {
        if (left_ == 0) {
            if (pos_ >= end) return written;
            const int c = data_[static_cast<size_t>(pos_++)];
            // For example, 0x82 is a run of 3 pixels and 0x02 announces 3 separate values.
            left_ = (c & 0x7F) + 1;
            run_ = (c & 0x80) != 0;
            if (run_) {
                reader_.convert(pixelAt(pos_), value_);
                pos_ += bpp;
            }
        }
        // Stops at the packet's end or the caller's count, whichever is nearer: with 5 left and
        // room for 3, 2 wait for the next call.
        const int64_t n = std::min(left_, count - written);
        if (run_) {
            for (int64_t i = 0; i < n; ++i) {
                std::memcpy(out + (written + i) * outChannels_, value_,
                            static_cast<size_t>(outChannels_));
            }
            written += n;
            left_ -= n;
            continue;
        }
        for (int64_t i = 0; i < n; ++i) {
            if (pos_ >= end) {
                // Drops the unfinished packet, so a later call ends at the packet header check and
                // returns 0.
                left_ = 0;
                return written;
            }
            reader_.convert(pixelAt(pos_), out + written * outChannels_);
            pos_ += bpp;
            ++written;
            --left_;
        }
    }
    return written;
}

}  // namespace codec
