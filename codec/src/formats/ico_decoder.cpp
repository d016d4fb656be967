#include "formats/ico_decoder.h"

#include "formats/ico/ico_info.h"

namespace codec {

bool IcoDecoder::isValidContent(std::span<const uint8_t> bytes) {
    // A directory that fails to read leaves no header behind.
    info.reset();
    InputBuffer input(bytes);
    info = IcoInfo::read(input);
    return info.has_value();
}

std::optional<Image> IcoDecoder::decode(std::span<const uint8_t>, std::optional<int>) {
    return std::nullopt;
}

}  // namespace codec
