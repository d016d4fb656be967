#include "formats/psd_decoder.h"

#include "formats/psd/psd_image.h"

namespace codec {

bool PsdDecoder::isValidFile(std::span<const uint8_t> bytes) {
    try {
        return PsdImage(bytes).signature == PsdImage::kSignature;
    } catch (...) {
        return false;
    }
}

std::optional<Image> PsdDecoder::decode(std::span<const uint8_t>, std::optional<int>) {
    return std::nullopt;
}

}  // namespace codec
