#pragma once

#include <cstdint>
#include <span>
#include <utility>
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

// The file as a fill order 2 page is read: a copy in which the bits of every byte of the
// page's strips or tiles are reversed (fill order 2 stores least significant bit first, the
// decoders read most significant bit first); the rest of the file (directories, tables) stays
// as it is. The copy is made once and kept from page to page: each page turns its own ranges
// and turns them back when it is done, so that many such pages cost one copy of the file and
// each page the bytes of its strips.
class TiffBitReversedFile {
  public:
    // `file` with `page`'s ranges turned; valid until restore(). The copy is made on the first
    // call: every later call must pass the same file.
    std::span<const uint8_t> turn(const TiffImage& page, std::span<const uint8_t> file);
    // Turns the ranges of the last turn back.
    void restore() noexcept;

  private:
    bool copied_ = false;
    std::vector<uint8_t> copy_;
    // The ranges turned now, in order and apart, so that overlapping tiles turn a byte once.
    std::vector<std::pair<int64_t, int64_t>> turned_;
};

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
// Data", any other failure one of "Invalid image data: " and what was wrong.
void tiffLzwTile(const InputBuffer& input, int64_t offset, std::span<uint8_t> out);

}  // namespace codec
