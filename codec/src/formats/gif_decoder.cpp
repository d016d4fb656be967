#include "formats/gif_decoder.h"

#include <cstring>

namespace codec {

bool GifDecoder::isValidContent(std::span<const uint8_t> bytes) {
    if (bytes.size() < 6) return false;
    if (std::memcmp(bytes.data(), "GIF87a", 6) != 0 &&
        std::memcmp(bytes.data(), "GIF89a", 6) != 0) {
        return false;
    }
    // Logical screen descriptor: width, height, flags, background index, aspect ratio.
    constexpr size_t kHeader = 13;
    if (bytes.size() < kHeader) return false;
    const uint8_t flags = bytes[10];
    if ((flags & 0x80) != 0) {
        const size_t entries = size_t{1} << ((flags & 7) + 1);
        if (bytes.size() < kHeader + entries * 3) return false;
    }
    return true;
}

std::optional<Image> GifDecoder::decode(std::span<const uint8_t>, std::optional<int>) {
    return std::nullopt;
}

}  // namespace codec
