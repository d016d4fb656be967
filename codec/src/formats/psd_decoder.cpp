#include "formats/psd_decoder.h"

#include "formats/psd/psd_image.h"

namespace codec {

bool PsdDecoder::isValidContent(std::span<const uint8_t> bytes) {
    return PsdImage(bytes).signature == PsdImage::kSignature;
}

std::optional<Image> PsdDecoder::decode(std::span<const uint8_t>, std::optional<int>) {
    return std::nullopt;
}

}  // namespace codec
