#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace codec {

enum class FaxCoding { modifiedHuffman, t4, t6 };

// How far a strip got: its complete rows and, when it failed, the pixels of the next row up to
// its last complete run.
struct FaxProgress {
    int64_t rows = 0;
    int64_t pixelsInFailedRow = 0;
};

// Sets the pixels [from, to) of a packed row (the leftmost pixel in bit 7) to 1: the fax
// decoder's writing of every run, so it is inline.
inline void setRowBits(uint8_t* row, int64_t from, int64_t to) {
    if (from >= to) return;
    int64_t first = from >> 3;
    const int64_t last = (to - 1) >> 3;
    const auto head = static_cast<uint8_t>(0xFFu >> (from & 7));
    const auto tail = static_cast<uint8_t>(0xFF00u >> (((to - 1) & 7) + 1));
    if (first == last) {
        row[first] |= head & tail;
        return;
    }
    row[first++] |= head;
    if (last > first) std::memset(row + first, 0xFF, static_cast<size_t>(last - first));
    row[last] |= tail;
}

// Decodes one strip or tile of the fax codings (TIFF compressions 2, 3 and 4) into packed rows
// of the first `keptColumns` pixels of each row (all of it by default; a tile's columns past the
// page need no room): row r at byte r * rowStride (by default (keptColumns + 7) / 8, the rows
// back to back), the leftmost pixel in bit 7, 1 for black. `out` comes in zero-filled (white);
// only black runs are written, and never outside their row's kept columns.
//
// `data` holds the file's bytes from the strip's first byte to the end of the file: the strip's
// byte count does not bound the reading. Bits looked ahead past the end read as 0, but a code
// word must begin inside the data. Every failure is an ImageException, thrown with the rows
// decoded so far left in `out`; the caller decides what it means.
class TiffFaxDecoder {
  public:
    TiffFaxDecoder(int64_t fillOrder, int64_t width, int64_t keptColumns = -1,
                   int64_t rowStride = -1);

    // Modified Huffman run lengths: every row one-dimensional, starting on a byte.
    void decode1D(std::span<uint8_t> out, std::span<const uint8_t> data, int64_t height);
    // T.4: every row after an end-of-line code, one- or two-dimensional as bit 0 of t4Options
    // allows. Zero fill bits before an end-of-line are taken whatever bit 2 says (writers pad
    // rows to a byte without setting it); with bit 2 set the fill is checked as the option
    // defines it.
    void decode2D(std::span<uint8_t> out, std::span<const uint8_t> data, int64_t height,
                  int64_t t4Options);
    // T.6: every row two-dimensional against the one before; t6Options has no effect.
    void decodeT6(std::span<uint8_t> out, std::span<const uint8_t> data, int64_t height,
                  int64_t t6Options);

    // How far the last decode got.
    const FaxProgress& progress() const { return progress_; }

  private:
    void decode(FaxCoding coding, std::span<uint8_t> out, std::span<const uint8_t> data,
                int64_t height, int64_t t4Options);

    int64_t fillOrder_;
    int64_t width_;
    int64_t kept_;
    int64_t stride_;
    FaxProgress progress_;
};

}  // namespace codec
