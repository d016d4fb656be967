#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/jpeg_decoder.h"
#include "formats/tiff/tiff_image.h"
#include "formats/tiff/tiff_tile.h"
#include "util/image_exception.h"

namespace codec {

namespace {

constexpr int kJpegTables = 347;

// An abbreviated tile stream (its tables left out) completed with the page's JPEGTables: the
// tables without their end marker, then the tile without its start marker.
std::vector<uint8_t> withTables(std::span<const uint8_t> tile, const std::vector<uint8_t>& tables) {
    const bool tablesFramed = tables.size() >= 4 && tables[0] == 0xFF && tables[1] == 0xD8 &&
                              tables[tables.size() - 2] == 0xFF && tables.back() == 0xD9;
    const bool tileFramed = tile.size() >= 2 && tile[0] == 0xFF && tile[1] == 0xD8;
    if (!tablesFramed || !tileFramed) return {tile.begin(), tile.end()};
    std::vector<uint8_t> stream(tables.begin(), tables.end() - 2);
    stream.insert(stream.end(), tile.begin() + 2, tile.end());
    return stream;
}

// An Adobe segment saying "no colour transform": a JPEG decoder takes three components without
// one for YCbCr, while a page of RGB photometry holds RGB in its tiles.
constexpr uint8_t kAdobeRgb[] = {0xFF, 0xEE, 0x00, 0x0E, 'A',  'd',  'o',  'b',
                                 'e',  0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00};

// The stream with the Adobe segment after its start marker; a segment of the stream's own
// comes later and takes precedence.
std::vector<uint8_t> markedRgb(std::span<const uint8_t> stream) {
    if (stream.size() < 2) return {stream.begin(), stream.end()};
    std::vector<uint8_t> out(stream.begin(), stream.begin() + 2);
    out.insert(out.end(), std::begin(kAdobeRgb), std::end(kAdobeRgb));
    out.insert(out.end(), stream.begin() + 2, stream.end());
    return out;
}

}  // namespace

void TiffImage::decodeJpegTile(InputBuffer& input, Image& image, int64_t column, int64_t row) {
    const TiffTileSpan span = tiffTileSpan(*this, column + row * tilesX);
    if (!jpegTablesRead_) {
        jpegTables_ = tagBytes(kJpegTables);
        jpegTablesRead_ = true;
    }
    const std::span<const uint8_t> bytes = tiffBytes(input, span.offset, span.byteCount);
    std::vector<uint8_t> stream = jpegTables_ ? withTables(bytes, *jpegTables_)
                                              : std::vector<uint8_t>(bytes.begin(), bytes.end());
    if (photometricType == TiffPhotometricType::rgb && samplesPerPixel == 3) {
        stream = markedRgb(stream);
    }
    JpegDecoder jpeg;
    jpeg.limits = limits_;
    std::optional<Image> decoded = jpeg.decode(stream);
    if (!decoded) throw ImageException("Invalid JPEG data in TIFF tile");

    const int64_t outX = column * tileWidth;
    const int64_t outY = row * tileHeight;
    const int64_t w = std::min({tileWidth, static_cast<int64_t>(decoded->width()), width - outX});
    const int64_t h =
        std::min({tileHeight, static_cast<int64_t>(decoded->height()), height - outY});
    if (w <= 0 || h <= 0) return;
    const bool sameLayout = image.format() == decoded->format() && !image.hasPalette() &&
                            image.numChannels() == decoded->numChannels();
    for (int64_t y = 0; y < h; ++y) {
        if (sameLayout) {
            const size_t pixelBytes = decoded->rowStride() / static_cast<size_t>(decoded->width());
            std::memcpy(image.data()->row(static_cast<int>(outY + y)) + outX * pixelBytes,
                        decoded->data()->row(static_cast<int>(y)),
                        static_cast<size_t>(w) * pixelBytes);
            continue;
        }
        for (int64_t x = 0; x < w; ++x) {
            image.setPixel(outX + x, outY + y, decoded->getPixel(x, y));
        }
    }
}

}  // namespace codec
