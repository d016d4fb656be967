/*
 * Serves the decoder interface from one PsdImage: the start call builds it into info, and the
 * frame call takes the merged image from there. The validity check builds a temporary one and
 * leaves info alone.
 */
#include "formats/psd_decoder.h"

namespace codec {

bool PsdDecoder::isValidContent(std::span<const uint8_t> bytes) {
    return PsdImage(bytes).signature == PsdImage::kSignature;
}

const DecodeInfo* PsdDecoder::startDecodeContent(std::span<const uint8_t> bytes) {
    info = std::make_unique<PsdImage>(bytes, limits);
    return info.get();
}

std::optional<Image> PsdDecoder::decodeFrameContent(int) {
    if (!info) return std::nullopt;
    return info->decodeImage();
}

std::optional<Image> PsdDecoder::decodeContent(std::span<const uint8_t> bytes, std::optional<int>) {
    startDecodeContent(bytes);
    return decodeFrameContent(0);
}

}  // namespace codec
