#include "formats/psd_decoder.h"

#include "formats/guard_decode.h"

namespace codec {

bool PsdDecoder::isValidContent(std::span<const uint8_t> bytes) {
    return PsdImage(bytes).signature == PsdImage::kSignature;
}

const DecodeInfo* PsdDecoder::startDecode(std::span<const uint8_t> bytes) {
    return guardDecode([&]() -> const DecodeInfo* {
        info = std::make_unique<PsdImage>(bytes, maxPixels);
        return info.get();
    });
}

std::optional<Image> PsdDecoder::decodeFrame(int) {
    return guardDecode([&]() -> std::optional<Image> {
        if (!info) return std::nullopt;
        return info->decodeImage();
    });
}

std::optional<Image> PsdDecoder::decode(std::span<const uint8_t> bytes, std::optional<int>) {
    return guardDecode([&]() -> std::optional<Image> {
        startDecode(bytes);
        return decodeFrame(0);
    });
}

}  // namespace codec
