#include "formats/ico_decoder.h"

#include "formats/ico/ico_info.h"

namespace codec {

bool IcoDecoder::isValidFile(std::span<const uint8_t> bytes) {
    try {
        InputBuffer input(bytes);
        info = IcoInfo::read(input);
    } catch (...) {
        info.reset();
    }
    return info.has_value();
}

std::optional<Image> IcoDecoder::decode(std::span<const uint8_t>, std::optional<int>) {
    return std::nullopt;
}

}  // namespace codec
