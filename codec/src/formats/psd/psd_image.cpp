#include "formats/psd/psd_image.h"

#include <stdexcept>

namespace codec {

namespace {

PsdColorMode colorModeOf(uint32_t value) {
    switch (value) {
        case 0:
            return PsdColorMode::bitmap;
        case 1:
            return PsdColorMode::grayscale;
        case 2:
            return PsdColorMode::indexed;
        case 3:
            return PsdColorMode::rgb;
        case 4:
            return PsdColorMode::cmyk;
        case 7:
            return PsdColorMode::multiChannel;
        case 8:
            return PsdColorMode::duoTone;
        case 9:
            return PsdColorMode::lab;
        default:
            throw std::out_of_range("Unknown PSD colour mode " + std::to_string(value));
    }
}

}  // namespace

PsdImage::PsdImage(std::span<const uint8_t> bytes, int64_t maxPixels)
    : fileLength(static_cast<int64_t>(bytes.size())), maxPixels(maxPixels) {
    InputBuffer& in = input.emplace(bytes, true);
    signature = in.readUint32();
    version = in.readUint16();
    if (version != 1) {
        signature = 0;
        return;
    }
    for (int i = 0; i < 6; ++i) {
        if (in.readByte() != 0) {
            signature = 0;
            return;
        }
    }
    channels = in.readUint16();
    height = in.readUint32();
    width = in.readUint32();
    depth = in.readUint16();
    colorMode = colorModeOf(in.readUint16());
    if (signature != kSignature) return;
    in.skip(in.readUint32());  // colour mode data
    // Views that run past the end of the file are cut there.
    const uint32_t resources = in.readUint32();
    imageResourceData = in.readBytes(resources);
    const uint32_t layers = in.readUint32();
    layerAndMaskData = in.readBytes(layers);
    imageData = in.readBytes(in.length());
}

}  // namespace codec
