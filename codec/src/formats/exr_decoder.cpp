#include "formats/exr_decoder.h"

namespace codec {

bool ExrDecoder::isValidContent(std::span<const uint8_t> bytes) {
    return ExrImage::isValidFile(bytes);
}

const ExrImage* ExrDecoder::startDecodeContent(std::span<const uint8_t> bytes) {
    auto image = std::make_unique<ExrImage>(bytes, limits);
    exrImage = std::move(image);
    return exrImage.get();
}

std::optional<Image> ExrDecoder::decodeFrameContent(int) {
    if (!exrImage || exrImage->parts.empty() || !exrImage->parts[0]->framebuffer) {
        return std::nullopt;
    }
    return *exrImage->parts[0]->framebuffer;
}

std::optional<Image> ExrDecoder::decodeContent(std::span<const uint8_t> bytes, std::optional<int>) {
    startDecodeContent(bytes);
    // The caller is the image's only user from here on: hand it over without a copy.
    std::optional<Image> image = std::move(exrImage->parts[0]->framebuffer);
    exrImage->parts[0]->framebuffer.reset();
    return image;
}

}  // namespace codec
