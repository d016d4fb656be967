#include "formats/tiff/tiff_tile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>
#include <string>

#include "formats/tiff/tiff_predictor.h"
#include "formats/tiff/tiff_samples.h"
#include "util/image_exception.h"
#include "util/inflate.h"
#include "util/pack_bits.h"
#include "util/saturating_math.h"
#include "util/whole_inflate.h"

namespace codec {

namespace {

// The most output one byte of input can give (deflate's is kMaxDeflateExpansion): a PackBits
// repeat (128 bytes from two), an LZW code (at most 4096 bytes from 9 bits or more).
constexpr int64_t kPackBitsExpansion = 64;
constexpr int64_t kLzwCodeBytes = 4096;

// Inflates into `out` up to its size; the bytes produced. Damaged or cut data throws as
// inflate does.
size_t inflateInto(std::span<const uint8_t> bytes, std::span<uint8_t> out) {
    if (const std::optional<size_t> produced = inflateWhole(bytes, out)) return *produced;
    // zlib decides how a stream that libdeflate did not read whole fails or ends; what libdeflate
    // wrote goes first, as zlib writes only what it produces into the zero-filled rows.
    std::fill(out.begin(), out.end(), uint8_t{0});
    Inflater inflater(bytes);
    size_t produced = 0;
    const Inflater::Status status = inflater.readSome(out.data(), out.size(), produced);
    if (produced == out.size() || inflater.ended()) return produced;
    if (status == Inflater::Status::damaged) {
        const char* msg = inflater.message();
        throw ImageException(std::string("inflate: ") + (msg ? msg : "damaged data"));
    }
    throw ImageException("inflate: truncated zlib stream");
}

}  // namespace

TiffTileSpan tiffTileSpan(const TiffImage& page, int64_t index) {
    if (!page.tileOffsets || !page.tileByteCounts) {
        throw std::out_of_range("TIFF page without strip or tile offsets");
    }
    const auto& offsets = *page.tileOffsets;
    const auto& counts = *page.tileByteCounts;
    if (index < 0 || index >= static_cast<int64_t>(offsets.size()) ||
        index >= static_cast<int64_t>(counts.size())) {
        throw std::out_of_range("TIFF tile " + std::to_string(index) + " outside its lists");
    }
    return {offsets[static_cast<size_t>(index)], counts[static_cast<size_t>(index)]};
}

namespace {

constexpr auto kReversed = [] {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        int v = 0;
        for (int bit = 0; bit < 8; ++bit) v |= ((i >> bit) & 1) << (7 - bit);
        table[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
    }
    return table;
}();

void reverseBits(std::vector<uint8_t>& bytes, int64_t begin, int64_t end) noexcept {
    for (int64_t k = begin; k < end; ++k) {
        bytes[static_cast<size_t>(k)] = kReversed[bytes[static_cast<size_t>(k)]];
    }
}

}  // namespace

std::span<const uint8_t> TiffBitReversedFile::turn(const TiffImage& page,
                                                   std::span<const uint8_t> file) {
    restore();
    if (!copied_) {
        copy_.assign(file.begin(), file.end());
        copied_ = true;
    }
    const auto size = static_cast<int64_t>(copy_.size());
    const size_t tiles = std::min(page.tileOffsets ? page.tileOffsets->size() : 0,
                                  page.tileByteCounts ? page.tileByteCounts->size() : 0);
    std::vector<std::pair<int64_t, int64_t>> ranges;
    for (size_t i = 0; i < tiles; ++i) {
        const int64_t offset = (*page.tileOffsets)[i];
        const int64_t count = (*page.tileByteCounts)[i];
        if (offset < 0 || offset >= size || count <= 0) continue;
        ranges.emplace_back(offset, offset + std::min(count, size - offset));
    }
    std::sort(ranges.begin(), ranges.end());
    for (const auto& [begin, end] : ranges) {
        if (!turned_.empty() && begin <= turned_.back().second) {
            turned_.back().second = std::max(turned_.back().second, end);
        } else {
            turned_.emplace_back(begin, end);
        }
    }
    for (const auto& [begin, end] : turned_) reverseBits(copy_, begin, end);
    return copy_;
}

void TiffBitReversedFile::restore() noexcept {
    // Reversing the bits twice gives the byte back.
    for (const auto& [begin, end] : turned_) reverseBits(copy_, begin, end);
    turned_.clear();
}

std::span<const uint8_t> tiffBytes(const InputBuffer& input, int64_t offset, int64_t count) {
    const int64_t size = input.listLength();
    if (offset < 0 || offset >= size || count <= 0) return {};
    const int64_t n = std::min(count, size - offset);
    return input.bytes().subspan(static_cast<size_t>(offset), static_cast<size_t>(n));
}

int64_t tiffBufferBytes(int64_t tileBytes, int64_t rowBytes, int64_t compression,
                        int64_t availableBytes) {
    int64_t reach = tileBytes;
    switch (compression) {
        case kTiffLzw:
            reach = saturatedProduct(availableBytes * 8 / 9 + 1, kLzwCodeBytes);
            break;
        case kTiffPackBits:
            reach = saturatedProduct(availableBytes, kPackBitsExpansion) + 128;
            break;
        case kTiffDeflate:
        case kTiffAdobeDeflate:
            reach = saturatedProduct(availableBytes, int64_t{kMaxDeflateExpansion}) +
                    int64_t{kDeflateExpansionSlack};
            break;
        default:
            break;
    }
    if (rowBytes > 0 && reach < tileBytes) reach = (reach / rowBytes + 1) * rowBytes;
    return std::max<int64_t>(0, std::min(tileBytes, reach));
}

void TiffImage::decodeTile(InputBuffer& input, Image& image, int64_t column, int64_t row) {
    if (imageType == TiffImageType::bilevel) {
        decodeBilevelTile(input, image, column, row);
        return;
    }
    const TiffTileSpan span = tiffTileSpan(*this, column + row * tilesX);
    if (bitsPerSample != 8 && bitsPerSample != 16 && bitsPerSample != 32 && bitsPerSample != 64) {
        throw ImageException("Unsupported bitsPerSample: " + std::to_string(bitsPerSample));
    }
    if (compression == kTiffOldJpeg || compression == kTiffJpeg) {
        decodeJpegTile(input, image, column, row);
        return;
    }
    const int bytesPerSample = static_cast<int>(bitsPerSample / 8);
    const TiffRowGeometry geometry{tileWidth, static_cast<int>(samplesPerPixel), bytesPerSample};
    const int64_t rowsInPage = std::min(tileHeight, height - row * tileHeight);
    TiffTileSamples tile;
    tile.left = column * tileWidth;
    tile.top = row * tileHeight;
    tile.bigEndian = input.bigEndian;
    // Strips whose rows are the page's stored rows are decompressed straight into the page,
    // which for LZW is zero-filled as a fresh buffer would be (deflate strips write every byte);
    // the rows below the page are not needed.
    if (rowsInPage > 0 && stripsIntoPage(image, input.bigEndian)) {
        decodeStripIntoPage(input, span, geometry,
                            {image.data()->row(static_cast<int>(tile.top)),
                             static_cast<size_t>(rowsInPage * geometry.rowBytes())});
        return;
    }
    if (compression == kTiffNone) {
        // Straight from the file, up to its end; the byte count is not needed.
        tile.data =
            tiffBytes(input, span.offset, std::max<int64_t>(0, input.listLength() - span.offset));
        tile.length = static_cast<int64_t>(tile.data.size());
        writeTileSamples(*this, tile, image);
        return;
    }

    std::vector<uint8_t> buffer = decompressTile(input, span, geometry, rowsInPage, tile);
    // The predictors work on the samples' values, so the buffer goes to the machine's byte
    // order first; the floating-point predictor's byte planes give that order themselves.
    if (predictor == 3 && sampleFormat == TiffFormat::float_) {
        undoFloatPredictor(buffer, geometry);
    } else {
        swapSamplesToNative(buffer, bytesPerSample, input.bigEndian);
        if (predictor == 2) undoHorizontalPredictor(buffer, geometry);
    }
    tile.bigEndian = std::endian::native == std::endian::big;
    tile.data = buffer;
    writeTileSamples(*this, tile, image);
}

bool TiffImage::stripsIntoPage(const Image& image, bool bigEndian) const {
    return (compression == kTiffLzw || compression == kTiffDeflate ||
            compression == kTiffAdobeDeflate) &&
           (predictor == 1 || predictor == 2) && tileWidth == width &&
           tiffRowsAreStorage(*this, image, bigEndian);
}

void TiffImage::decodeStripIntoPage(InputBuffer& input, const TiffTileSpan& span,
                                    const TiffRowGeometry& geometry, std::span<uint8_t> rows) {
    if (compression == kTiffLzw) {
        try {
            tiffLzwTile(input, span.offset, rows);
        } catch (...) {
            // A damaged strip keeps what it decoded; the rest of it stays 0.
        }
    } else {
        const size_t produced = inflateInto(tiffBytes(input, span.offset, span.byteCount), rows);
        const auto pixelBytes = static_cast<size_t>(samplesPerPixel * geometry.bytesPerSample);
        if (produced < rows.size() && produced % pixelBytes != 0) {
            throw std::out_of_range("TIFF sample past the end of its tile");
        }
        // The rows of a short stream stay 0, as in a page that starts zero-filled.
        std::fill(rows.begin() + static_cast<ptrdiff_t>(produced), rows.end(), uint8_t{0});
    }
    if (predictor == 2) undoHorizontalPredictor(rows, geometry);
}

std::vector<uint8_t> TiffImage::decompressTile(InputBuffer& input, const TiffTileSpan& span,
                                               const TiffRowGeometry& geometry, int64_t rowsInPage,
                                               TiffTileSamples& tile) {
    const int64_t tileBytes = saturatedProduct(
        tileWidth, tileHeight, saturatedProduct(samplesPerPixel, geometry.bytesPerSample));
    const int64_t available = std::max<int64_t>(0, input.listLength() - span.offset);
    std::vector<uint8_t> buffer;
    switch (compression) {
        case kTiffLzw:
            buffer.assign(static_cast<size_t>(tiffBufferBytes(tileBytes, geometry.rowBytes(),
                                                              compression, available)),
                          0);
            try {
                tiffLzwTile(input, span.offset, buffer);
            } catch (...) {
                // A damaged strip keeps what it decoded; the rest of it stays 0.
            }
            tile.length = tileBytes;
            break;
        case kTiffDeflate:
        case kTiffAdobeDeflate:
            buffer.resize(inflateWholeLimited(tiffBytes(input, span.offset, span.byteCount),
                                              static_cast<size_t>(tileBytes), buffer)
                              .size());
            tile.length = static_cast<int64_t>(buffer.size());
            break;
        case kTiffPackBits:
            buffer.assign(static_cast<size_t>(tiffBufferBytes(tileBytes, geometry.rowBytes(),
                                                              compression, available)),
                          0);
            // Only the rows inside the page are decoded: a last strip holds no more, and
            // running on into the bytes after it could only fail.
            unpackBits(tiffBytes(input, span.offset, available), buffer,
                       static_cast<size_t>(std::min(tileBytes, rowsInPage * geometry.rowBytes())),
                       PackBitsMode::strict);
            tile.length = tileBytes;
            break;
        default:
            throw ImageException("Unsupported Compression Type: " + std::to_string(compression));
    }
    return buffer;
}

}  // namespace codec
