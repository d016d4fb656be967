#include "formats/webp_decoder.h"

#include <cstring>

namespace codec {

bool WebPDecoder::isValidContent(std::span<const uint8_t> bytes) {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

std::optional<Image> WebPDecoder::decode(std::span<const uint8_t>, std::optional<int>) {
    return std::nullopt;
}

}  // namespace codec
