#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/tiff/tiff_bit_reader.h"
#include "formats/tiff/tiff_fax_decoder.h"
#include "formats/tiff/tiff_image.h"
#include "formats/tiff/tiff_predictor.h"
#include "formats/tiff/tiff_tile.h"
#include "util/image_exception.h"
#include "util/pack_bits.h"
#include "util/whole_inflate.h"

namespace codec {

namespace {

// Inverts the first `columns` pixels of `count` packed rows, `stride` bytes apart.
void invertRowBits(std::span<uint8_t> rows, int64_t stride, int64_t columns, int64_t count) {
    const int64_t wholeBytes = columns / 8;
    const auto lastMask = static_cast<uint8_t>(0xFF00u >> (columns % 8));
    for (int64_t r = 0; r < count; ++r) {
        uint8_t* row = rows.data() + r * stride;
        int64_t i = 0;
        for (; i + 8 <= wholeBytes; i += 8) {
            uint64_t word;
            std::memcpy(&word, row + i, 8);
            word = ~word;
            std::memcpy(row + i, &word, 8);
        }
        for (; i < wholeBytes; ++i) row[i] = static_cast<uint8_t>(~row[i]);
        if (columns % 8 != 0) row[wholeBytes] ^= lastMask;
    }
}

}  // namespace

// The fax codings read on from the strip's offset to the end of the file. Only the rows and
// columns inside the page are kept: the others are never read. A failure ends the strip: the
// rows decoded so far stay and the rows after the one that failed are white, whichever way
// the page maps the bits to colours.
void TiffImage::decodeFaxTile(std::span<const uint8_t> data, std::span<uint8_t> rows,
                              int64_t columns, int64_t rowCount, int64_t stride) const {
    TiffFaxDecoder fax(fillOrder, tileWidth, columns, stride);
    const auto whitenLostRows = [&] {
        if (isWhiteZero) return;  // a 0 bit is white already
        const FaxProgress& done = fax.progress();
        if (done.rows >= rowCount) return;
        setRowBits(rows.data() + done.rows * stride, done.pixelsInFailedRow, columns);
        for (int64_t r = done.rows + 1; r < rowCount; ++r) {
            setRowBits(rows.data() + r * stride, 0, columns);
        }
    };
    try {
        switch (compression) {
            case kTiffCcittRle:
                fax.decode1D(rows, data, rowCount);
                break;
            case kTiffCcittT4:
                fax.decode2D(rows, data, rowCount, t4Options);
                break;
            default:
                fax.decodeT6(rows, data, rowCount, t6Options);
                break;
        }
    } catch (const ImageException&) {
        whitenLostRows();
    }
}

// Pages of one 1-bit sample: the tile's packed rows ((tileWidth + 7) / 8 bytes each) come
// from the file or from a decompressor, then go bit by bit into the page's 1-bit storage.
void TiffImage::decodeBilevelTile(InputBuffer& input, Image& image, int64_t column, int64_t row) {
    const TiffTileSpan span = tiffTileSpan(*this, column + row * tilesX);
    const int64_t rowBytes = (tileWidth + 7) / 8;
    const int64_t packedBytes = rowBytes * tileHeight;
    // Decompressors write into a zero-filled buffer of one byte per tile pixel.
    const int64_t bufferBytes = tileWidth * tileHeight;
    const int64_t available = std::max<int64_t>(0, input.listLength() - span.offset);
    auto zeroBuffer = [&] {
        const int64_t bounded = tiffBufferBytes(bufferBytes, tileWidth, compression, available);
        return std::vector<uint8_t>(
            static_cast<size_t>(std::min(bufferBytes, std::max(bounded, packedBytes))), 0);
    };

    const int64_t rowsInPage = std::min(tileHeight, height - row * tileHeight);
    // Columns of each packed row: the tile's width, less for the fax codings.
    int64_t packedColumns = tileWidth;
    std::vector<uint8_t> buffer;
    std::span<const uint8_t> packed;
    switch (compression) {
        case kTiffNone:
            packed = tiffBytes(input, span.offset, available);
            break;
        case kTiffCcittRle:
        case kTiffCcittT4:
        case kTiffCcittT6: {
            // Packed rows of the columns inside the page only: the cost stays that of the page
            // whatever width the tile claims.
            packedColumns = std::min(tileWidth, width - column * tileWidth);
            const int64_t left = column * tileWidth;
            if ((left & 7) == 0) {
                // A tile that starts on a byte of the page is decoded into the page's rows,
                // which are zero-filled, then given the page's colours.
                ImageData& data = *image.data();
                const auto stride = static_cast<int64_t>(data.rowStride());
                const std::span<uint8_t> page = data.buffer().subspan(
                    static_cast<size_t>(row * tileHeight * stride + (left >> 3)));
                decodeFaxTile(tiffBytes(input, span.offset, available), page, packedColumns,
                              rowsInPage, stride);
                if (isWhiteZero) invertRowBits(page, stride, packedColumns, rowsInPage);
                return;
            }
            buffer.assign(static_cast<size_t>((packedColumns + 7) / 8 * rowsInPage), 0);
            decodeFaxTile(tiffBytes(input, span.offset, available), buffer, packedColumns,
                          rowsInPage, (packedColumns + 7) / 8);
            packed = buffer;
            break;
        }
        case kTiffLzw:
            buffer = zeroBuffer();
            tiffLzwTile(input, span.offset, buffer);
            if (predictor == 2) undoHorizontalPredictor(buffer, {tileWidth, 1, 1});
            packed = buffer;
            break;
        case kTiffDeflate:
        case kTiffAdobeDeflate:
            buffer.resize(inflateWholeLimited(tiffBytes(input, span.offset, span.byteCount),
                                              static_cast<size_t>(packedBytes), buffer)
                              .size());
            packed = buffer;
            break;
        case kTiffPackBits:
            buffer = zeroBuffer();
            // Only the rows inside the page: a last strip holds no more.
            unpackBits(tiffBytes(input, span.offset, available), buffer,
                       static_cast<size_t>(rowBytes * rowsInPage), PackBitsMode::strict);
            packed = buffer;
            break;
        default:
            throw ImageException("Unsupported Compression Type: " + std::to_string(compression));
    }

    storeBilevelRows(image, packed, packedColumns, column, row);
}

// The tile's packed rows of `packedColumns` bits go into the page's 1-bit storage, with
// white-is-zero swapped; a row cut short fails in the bit reader where the bytes end.
void TiffImage::storeBilevelRows(Image& image, std::span<const uint8_t> packed,
                                 int64_t packedColumns, int64_t column, int64_t row) const {
    const int64_t rowsInPage = std::min(tileHeight, height - row * tileHeight);
    InputBuffer bits(packed);
    ImageData& data = *image.data();
    const int64_t left = column * tileWidth;
    const int64_t top = row * tileHeight;
    const uint32_t flip = isWhiteZero ? 0xFF : 0;
    int64_t r = 0;
    if ((left & 7) == 0) {
        // Tiles that start on a byte of the page (strips, and tiles as wide as a multiple of 8)
        // take whole bytes, less the columns past the page's edge, for every row whose bytes
        // are all there; a row cut short goes through the bit reader below, which fails where
        // the bytes end.
        const int64_t rowBytes = (packedColumns + 7) / 8;
        const int64_t completeRows = static_cast<int64_t>(packed.size()) / rowBytes;
        const int64_t columns = std::min(packedColumns, width - left);
        const int64_t wholeBytes = columns / 8;
        const auto lastMask = static_cast<uint8_t>(0xFF00u >> (columns % 8));
        const auto flipByte = static_cast<uint8_t>(flip);
        const uint64_t flipWord = flip * 0x0101010101010101u;
        for (; r < rowsInPage && r < completeRows; ++r) {
            const uint8_t* in = packed.data() + r * rowBytes;
            uint8_t* out = data.row(static_cast<int>(top + r)) + (left >> 3);
            int64_t i = 0;
            for (; i + 8 <= wholeBytes; i += 8) {
                uint64_t from, to;
                std::memcpy(&from, in + i, 8);
                std::memcpy(&to, out + i, 8);
                to |= from ^ flipWord;
                std::memcpy(out + i, &to, 8);
            }
            for (; i < wholeBytes; ++i) out[i] |= in[i] ^ flipByte;
            if (columns % 8 != 0) out[wholeBytes] |= (in[wholeBytes] ^ flipByte) & lastMask;
        }
        bits.offset = r * rowBytes;
    }
    TiffBitReader reader(bits);
    for (; r < tileHeight && top + r < height; ++r) {
        uint8_t* out = data.row(static_cast<int>(top + r));
        for (int64_t c = 0; c < packedColumns; c += 8) {
            const int n = static_cast<int>(std::min<int64_t>(8, packedColumns - c));
            // The n bits, top-aligned in a byte, with white-is-zero swapped.
            const uint32_t byte = ((reader.readBits(n) << (8 - n)) ^ flip) & (0xFF00u >> n);
            if ((left & 7) == 0) {
                // Tiles that start on a byte of the page (strips, and tiles as wide as a multiple
                // of 8) take the bits a byte at a time, less the columns past the page's edge.
                const int64_t x = left + c;
                if (x < width) out[x >> 3] |= byte & (0xFF00u >> std::min<int64_t>(8, width - x));
                continue;
            }
            for (int i = 0; i < n; ++i) {
                const int64_t x = left + c + i;
                if (x < width && (byte & (0x80u >> i)) != 0) out[x >> 3] |= 0x80 >> (x & 7);
            }
        }
        reader.flushByte();
    }
}

}  // namespace codec
