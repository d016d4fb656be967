/*
 * Turns one TIFF directory into an Image. decode first refuses layouts the tile code cannot read
 * and pages whose data cannot suffice, so neither costs any pixel memory. It then allocates the
 * page, loads the palette, turns bit-reversed strips where the fill order asks for it and decodes
 * the tiles row by row. Alpha and the colour profile come last, once the pixels are in place. The
 * size methods work from the same fields without reading any pixel data.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "formats/tiff/tiff_associated_alpha.h"
#include "formats/tiff/tiff_image.h"
#include "formats/tiff/tiff_tile.h"
#include "util/image_exception.h"
#include "util/saturating_math.h"

namespace codec {

namespace {

constexpr int kPlanarConfiguration = 284;
constexpr int64_t kPlanarSeparate = 2;

// A colour map alone is not enough: under any other photometry the map is ignored and the samples
// are taken as direct values.
bool hasPalette(const TiffImage& page) {
    return page.colorMap && page.photometricType == TiffPhotometricType::palette;
}

// Widths of 1, 2 and 4 bits ignore the sample kind. What matches no case ends as uint8, for
// example 12-bit samples or 64-bit integers.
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
    // With one sample per pixel both layouts are the same, so the tag matters only from two
    // samples on.
    if (samplesPerPixel > 1 && readTag(kPlanarConfiguration, 1) == kPlanarSeparate) {
        throw ImageException("Unsupported TIFF planar configuration: separate sample planes");
    }
    const bool jpeg = compression == kTiffOldJpeg || compression == kTiffJpeg;
    switch (photometricType) {
        case TiffPhotometricType::yCbCr:
            // JPEG tiles carry YCbCr themselves, and the JPEG decoder converts it.
            if (jpeg) break;
            // YCbCr in any other coding is refused together with the Lab kinds.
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

// A palette page stores one index per pixel and so counts as one channel, whatever outputChannels
// says.
int64_t TiffImage::storageBytes() const {
    return imageStorageBytes(pageFormat(bitsPerSample, sampleFormat), width, height,
                             hasPalette(*this) ? 1 : outputChannels);
}

// Bytes of one decoded tile. A bilevel tile counts a byte per pixel, and samples narrower than 8
// bits count as a whole byte each. A 256 by 256 tile of three 16-bit samples gives 256 * 256 * 6 =
// 393216.
int64_t TiffImage::tileBufferBytes() const {
    if (imageType == TiffImageType::bilevel) return saturatedProduct(tileWidth, tileHeight);
    return saturatedProduct(
        tileWidth, tileHeight,
        saturatedProduct(samplesPerPixel, std::max<int64_t>(1, bitsPerSample / 8)));
}

// Throws when the file cannot hold the page. Uncompressed and PackBits tiles are each measured
// against the bytes left in the file; for the other known codings only the first tile is looked
// at, and it must have at least one byte.
void TiffImage::checkData(const InputBuffer& input) const {
    const int64_t fileBytes = input.listLength();
    auto available = [&](const TiffTileSpan& span) {
        // Measured from the tile's offset to the end of the file, not by its byte count; an offset
        // that is negative or past the end gives 0.
        return span.offset < 0 ? 0 : std::max<int64_t>(0, fileBytes - span.offset);
    };
    const bool bilevel = imageType == TiffImageType::bilevel;
    switch (compression) {
        case kTiffNone:
        case kTiffPackBits:
            break;
        case kTiffCcittRle:
        case kTiffCcittT4:
        case kTiffCcittT6:
        case kTiffLzw:
        case kTiffOldJpeg:
        case kTiffJpeg:
        case kTiffDeflate:
        case kTiffAdobeDeflate: {
            // The fax codings and LZW read on to the end of the file; the others the count.
            const TiffTileSpan first = tiffTileSpan(*this, 0);
            const bool toEnd = compression != kTiffOldJpeg && compression != kTiffJpeg &&
                               compression != kTiffDeflate && compression != kTiffAdobeDeflate;
            const int64_t count = toEnd ? available(first) : first.byteCount;
            if (tiffBytes(input, first.offset, count).empty()) {
                throw ImageException("TIFF page without data");
            }
            return;
        }
        default:
            return;  // refused when its tiles are decoded
    }
    const int64_t bits = bitsPerSample;
    // The sizes below count whole bytes per sample, which would be wrong for 4-bit samples, so
    // such widths are left unmeasured.
    if (!bilevel && bits != 8 && bits != 16 && bits != 32 && bits != 64) return;
    const int64_t pixelBytes =
        bilevel ? 0 : saturatedProduct(samplesPerPixel, std::max<int64_t>(1, bitsPerSample / 8));
    // Bilevel rows pack eight pixels to a byte, rounded up: 13 pixels take (13 + 7) / 8 = 2 bytes.
    const int64_t rowBytes =
        bilevel ? (tileWidth + 7) / 8 : saturatedProduct(tileWidth, pixelBytes);
    for (int64_t row = 0; row < tilesY; ++row) {
        // The last row of tiles may reach below the page, and only its rows inside count: with a
        // height of 100 and tiles 64 high, the second row needs 36.
        const int64_t rows = std::min(tileHeight, height - row * tileHeight);
        for (int64_t column = 0; column < tilesX; ++column) {
            const TiffTileSpan span = tiffTileSpan(*this, column + row * tilesX);
            const int64_t have = available(span);
            bool holds = false;
            if (compression == kTiffPackBits) {
                const int64_t need = saturatedProduct(rows, rowBytes);
                holds = tiffBufferBytes(need, 0, compression, have) >= need;
            } else {
                // The pixels of the last row right of the page are not read.
                const int64_t inPage = std::min(tileWidth, width - column * tileWidth);
                const int64_t lastRow = bilevel ? rowBytes : saturatedProduct(inPage, pixelBytes);
                // The division comes first: once rows - 1 full rows are known to fit, their
                // product on the next line cannot overflow. With 10 rows of 100 bytes and a last
                // row of 60, 960 bytes are enough: 960 / 100 = 9 and 960 - 900 = 60.
                holds = have / std::max<int64_t>(rowBytes, 1) >= rows - 1 &&
                        have - (rows - 1) * rowBytes >= lastRow;
            }
            if (!holds) throw ImageException("TIFF strips end before the page's last row");
        }
    }
}

Image TiffImage::decode(InputBuffer& input, const DecodeLimits& limits,
                        TiffBitReversedFile* reversed) {
    // Kept in a member because decodeJpegTile takes the limits for its own decoder from there.
    limits_ = limits;
    checkDecodable();
    checkData(input);
    const Format format = pageFormat(bitsPerSample, sampleFormat);
    const bool withPalette = hasPalette(*this);
    ImageOptions options{.format = format, .numChannels = static_cast<int>(outputChannels)};
    if (withPalette) {
        options = {
            .format = format, .numChannels = 3, .withPalette = true, .paletteFormat = format};
    }
    // A page made of deflate strips that go straight into it has every byte written by its
    // strips, so only other pages start zero-filled.
    options.uninitialised = true;
    Image image(static_cast<int>(width), static_cast<int>(height), options);
    // The answer only decides about the zero fill; the tile loop below runs in either case.
    const bool inflatedStrips = (compression == kTiffDeflate || compression == kTiffAdobeDeflate) &&
                                imageType != TiffImageType::bilevel &&
                                stripsIntoPage(image, input.bigEndian);
    if (!inflatedStrips) std::ranges::fill(image.toUint8List(), uint8_t{0});
    if (withPalette) {
        Palette* palette = image.palette();
        if (palette == nullptr) {
            throw ImageException("Unsupported bitsPerSample: " + std::to_string(bitsPerSample));
        }
        const auto& map = *colorMap;
        const auto n = static_cast<int64_t>(map.size());
        // Each colour has its own run in the map, beginning at its start index. A map of 768
        // entries gives at most 768 / 3 = 256 colours, and the second bound stops earlier if the
        // blue run ends first.
        for (int64_t k = 0; k < n / 3 && colorMapBlue + k < n; ++k) {
            palette->setRgb(k, map[static_cast<size_t>(colorMapRed + k)],
                            map[static_cast<size_t>(colorMapGreen + k)],
                            map[static_cast<size_t>(colorMapBlue + k)]);
        }
    }
    // Fill order 2 keeps each byte's bits the other way round. The fax codings read either
    // order themselves, and JPEG data is stored as it is coded whatever the tag says (libtiff
    // writes and reads it so); every other coding reads a copy with the strips' bits turned.
    const bool fax =
        compression == kTiffCcittRle || compression == kTiffCcittT4 || compression == kTiffCcittT6;
    const bool jpeg = compression == kTiffOldJpeg || compression == kTiffJpeg;
    TiffBitReversedFile own;
    // The caller's object is used when there is one, otherwise a local one that lasts for this
    // call.
    TiffBitReversedFile& file = reversed != nullptr ? *reversed : own;
    // The ranges are turned back however the decode ends.
    struct Restore {
        TiffBitReversedFile* file = nullptr;
        // Runs before `own` is destroyed, since `restore` is declared after it. The pointer stays
        // null when nothing was turned.
        ~Restore() {
            if (file != nullptr) file->restore();
        }
    } restore;
    InputBuffer turnedInput;
    if (fillOrder == 2 && !fax && !jpeg) {
        turnedInput = InputBuffer(file.turn(*this, input.bytes()), input.bigEndian, input.offset);
        restore.file = &file;
    }
    // The pointer in `restore` also serves as the sign that the turned bytes are in use.
    InputBuffer& source = restore.file != nullptr ? turnedInput : input;
    for (int64_t y = 0; y < tilesY; ++y) {
        for (int64_t x = 0; x < tilesX; ++x) decodeTile(source, image, x, y);
    }
    // Needs the finished page, so it follows the tile loop. Premultiplied inks are left out
    // because writeColoursAndAlpha divides them by alpha before converting them to RGB, and a
    // second division would falsify the colours.
    if (associatedAlpha && alphaSample && !inksPremultiplied()) unassociateAlpha(image);
    if (std::optional<std::vector<uint8_t>> profile = iccProfile()) {
        image.setIccp(IccProfile("ICC_PROFILE", IccProfileCompression::none, std::move(*profile)));
    }
    return image;
}

}  // namespace codec
