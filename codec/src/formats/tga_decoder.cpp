#include "formats/tga_decoder.h"

namespace codec {

bool TgaDecoder::isValidContent(std::span<const uint8_t> bytes) {
    info = TgaInfo();
    InputBuffer input(bytes);
    info->read(input);
    return info->isValid();
}

std::optional<Image> TgaDecoder::decode(std::span<const uint8_t>, std::optional<int>) {
    return std::nullopt;
}

}  // namespace codec
