#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/tiff/tiff_image.h"
#include "util/input_buffer.h"

namespace codec {

// The compression codes a page may name.
enum TiffCompression : int64_t {
    kTiffNone = 1,
    kTiffCcittRle = 2,
    kTiffCcittT4 = 3,
    kTiffCcittT6 = 4,
    kTiffLzw = 5,
    kTiffOldJpeg = 6,
    kTiffJpeg = 7,
    kTiffDeflate = 8,
    kTiffPackBits = 32773,
    kTiffAdobeDeflate = 32946,
};

// Where tile `index` of a page lies in the file: its offset and byte count. A missing list or
// an index past its end is a std::out_of_range.
struct TiffTileSpan {
    int64_t offset = 0;
    int64_t byteCount = 0;
};
TiffTileSpan tiffTileSpan(const TiffImage& page, int64_t index);

// A copy of the file in which the bits of every byte of the page's strips or tiles are
// reversed: what fill order 2 stores least significant bit first, the decoders read most
// significant bit first. The rest of the file (directories, tables) stays as it is.
std::vector<uint8_t> tiffTilesBitReversed(const TiffImage& page, const InputBuffer& input);

// The file's bytes from `offset`, at most `count` of them, cut at the end of the file.
std::span<const uint8_t> tiffBytes(const InputBuffer& input, int64_t offset, int64_t count);

// The most bytes a decompressed buffer needs to hold: the tile's size, or less when the
// file's bytes from the tile on cannot expand that far by the given compression, rounded up
// to whole rows of rowBytes. Such a buffer behaves as a zero-filled one of the tile's size
// whose end no decoder reaches.
int64_t tiffBufferBytes(int64_t tileBytes, int64_t rowBytes, int64_t compression,
                        int64_t availableBytes);

// Expands the LZW codes at `offset` into `out` (zero-filled by the caller); what was written
// before a failure stays. Old-style (bit-reversed) data throws the ImageException "Invalid LZW
// Data", any other failure a std::runtime_error.
void tiffLzwTile(const InputBuffer& input, int64_t offset, std::span<uint8_t> out);

}  // namespace codec
