#include <string>

#include "formats/tiff/tiff_image.h"
#include "formats/tiff/tiff_tile.h"
#include "util/image_exception.h"

namespace codec {

namespace {

constexpr int kPlanarConfiguration = 284;
constexpr int64_t kPlanarSeparate = 2;

Format pageFormat(int64_t bits, TiffFormat kind) {
    if (bits == 1) return Format::uint1;
    if (bits == 2) return Format::uint2;
    if (bits == 4) return Format::uint4;
    if (kind == TiffFormat::float_) {
        if (bits == 16) return Format::float16;
        if (bits == 32) return Format::float32;
        if (bits == 64) return Format::float64;
    }
    if (kind == TiffFormat::int_) {
        if (bits == 8) return Format::int8;
        if (bits == 16) return Format::int16;
        if (bits == 32) return Format::int32;
    }
    if (bits == 16) return Format::uint16;
    if (bits == 32) return Format::uint32;
    return Format::uint8;
}

const char* photometricName(TiffPhotometricType type) {
    switch (type) {
        case TiffPhotometricType::yCbCr:
            return "YCbCr";
        case TiffPhotometricType::cieLab:
            return "CIELab";
        case TiffPhotometricType::iccLab:
            return "ICCLab";
        case TiffPhotometricType::ituLab:
            return "ITULab";
        default:
            return "";
    }
}

}  // namespace

// What the tile decoding would misread: refused before the page is allocated.
void TiffImage::checkDecodable() {
    if (samplesPerPixel > 1 && readTag(kPlanarConfiguration, 1) == kPlanarSeparate) {
        throw ImageException("Unsupported TIFF planar configuration: separate sample planes");
    }
    const bool jpeg = compression == kTiffOldJpeg || compression == kTiffJpeg;
    switch (photometricType) {
        case TiffPhotometricType::yCbCr:
            // JPEG tiles carry YCbCr themselves, and the JPEG decoder converts it.
            if (jpeg) break;
            [[fallthrough]];
        case TiffPhotometricType::cieLab:
        case TiffPhotometricType::iccLab:
        case TiffPhotometricType::ituLab:
            throw ImageException(std::string("Unsupported TIFF photometric interpretation: ") +
                                 photometricName(photometricType));
        default:
            break;
    }
    // Every tile must have its place in the lists before the page is allocated.
    if (tilesX > 0 && tilesY > 0) tiffTileSpan(*this, tilesX * tilesY - 1);
}

Image TiffImage::decode(InputBuffer& input) {
    checkDecodable();
    const Format format = pageFormat(bitsPerSample, sampleFormat);
    const bool withPalette = colorMap && photometricType == TiffPhotometricType::palette;
    ImageOptions options{.format = format, .numChannels = static_cast<int>(outputChannels)};
    if (withPalette) {
        options = {
            .format = format, .numChannels = 3, .withPalette = true, .paletteFormat = format};
    }
    Image image(static_cast<int>(width), static_cast<int>(height), options);
    if (withPalette) {
        Palette* palette = image.palette();
        if (palette == nullptr) {
            throw ImageException("Unsupported bitsPerSample: " + std::to_string(bitsPerSample));
        }
        const auto& map = *colorMap;
        const auto n = static_cast<int64_t>(map.size());
        for (int64_t k = 0; k < n / 3 && colorMapBlue + k < n; ++k) {
            palette->setRgb(k, map[static_cast<size_t>(colorMapRed + k)],
                            map[static_cast<size_t>(colorMapGreen + k)],
                            map[static_cast<size_t>(colorMapBlue + k)]);
        }
    }
    for (int64_t y = 0; y < tilesY; ++y) {
        for (int64_t x = 0; x < tilesX; ++x) decodeTile(input, image, x, y);
    }
    return image;
}

}  // namespace codec
