#include "formats/decoder.h"

namespace codec {

bool Decoder::isValidFile(std::span<const uint8_t> bytes) noexcept {
    try {
        return isValidContent(bytes);
    } catch (...) {
        return false;
    }
}

}  // namespace codec
