/*
 * Each public call wraps the matching virtual body in a lambda and returns what guardDecode gives
 * back; the content test catches for itself.
 */
#include "formats/decoder.h"

#include "formats/guard_decode.h"

namespace codec {

bool Decoder::isValidFile(std::span<const uint8_t> bytes) noexcept {
    try {
        return isValidContent(bytes);
    } catch (...) {
        // An exception let past this noexcept function would end the program.
        return false;
    }
}

const DecodeInfo* Decoder::startDecode(std::span<const uint8_t> bytes) {
    return guardDecode([&] { return startDecodeContent(bytes); });
}

std::optional<Image> Decoder::decodeFrame(int frame) {
    return guardDecode([&] { return decodeFrameContent(frame); });
}

std::optional<Image> Decoder::decode(std::span<const uint8_t> bytes, std::optional<int> frame) {
    return guardDecode([&] { return decodeContent(bytes, frame); });
}

}  // namespace codec
