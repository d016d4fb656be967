#include "formats/png_decoder.h"

#include <algorithm>
#include <array>

namespace codec {

bool PngDecoder::isValidFile(std::span<const uint8_t> bytes) {
    static constexpr std::array<uint8_t, 8> signature = {137, 80, 78, 71, 13, 10, 26, 10};
    return bytes.size() >= 8 && std::equal(signature.begin(), signature.end(), bytes.begin());
}

std::optional<Image> PngDecoder::decode(std::span<const uint8_t>, std::optional<int>) {
    return std::nullopt;
}

}  // namespace codec
