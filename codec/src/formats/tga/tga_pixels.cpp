#include "formats/tga/tga_pixels.h"

#include <cstring>
#include <stdexcept>

namespace codec {

void TgaPixelReader::convert(const uint8_t* src, uint8_t* dst) const {
    if (outChannels_ == 1 && depth_ > 8) {
        // A colour-map index stored in more than a byte: its little-endian value, 0 where it
        // names no entry of the 256.
        uint32_t index = 0;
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

void expandTgaRle(std::span<const uint8_t> data, int64_t pos, const TgaPixelReader& reader,
                  std::span<uint8_t> out, int outChannels) {
    const int64_t end = static_cast<int64_t>(data.size());
    const int64_t bpp = reader.bytesPerPixel();
    const int64_t total = static_cast<int64_t>(out.size()) / outChannels;
    auto pixelAt = [&](int64_t at) {
        if (at < 0 || end - at < bpp) throw std::out_of_range("TGA pixel past the end of the data");
        return data.data() + at;
    };
    int64_t written = 0;
    while (written < total && pos < end) {
        const int c = data[pos++];
        const int64_t n = std::min<int64_t>((c & 0x7F) + 1, total - written);
        if (c & 0x80) {
            uint8_t* first = out.data() + written * outChannels;
            reader.convert(pixelAt(pos), first);
            pos += bpp;
            for (int64_t i = 1; i < n; ++i)
                std::memcpy(first + i * outChannels, first, outChannels);
            written += n;
        } else {
            for (int64_t i = 0; i < n && pos < end; ++i) {
                reader.convert(pixelAt(pos), out.data() + written * outChannels);
                pos += bpp;
                ++written;
            }
        }
    }
}

}  // namespace codec
