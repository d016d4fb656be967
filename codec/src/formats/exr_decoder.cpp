#include "formats/exr_decoder.h"

#include "formats/exr/exr_image.h"

namespace codec {

bool ExrDecoder::isValidContent(std::span<const uint8_t> bytes) {
    return ExrImage::isValidFile(bytes);
}

std::optional<Image> ExrDecoder::decode(std::span<const uint8_t>, std::optional<int>) {
    return std::nullopt;
}

}  // namespace codec
