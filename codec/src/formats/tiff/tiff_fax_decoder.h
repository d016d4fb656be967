#pragma once

#include <cstdint>
#include <span>

namespace codec {

enum class FaxCoding { modifiedHuffman, t4, t6 };

// How far a strip got: its complete rows and, when it failed, the pixels of the next row up to
// its last complete run.
struct FaxProgress {
    int64_t rows = 0;
    int64_t pixelsInFailedRow = 0;
};

// Decodes one strip or tile of the fax codings (TIFF compressions 2, 3 and 4) into packed rows
// of the first `keptColumns` pixels of each row (all of it by default; a tile's columns past the
// page need no room): row r at byte r * ((keptColumns + 7) / 8), the leftmost pixel in bit 7, 1
// for black. `out` comes in zero-filled (white); only black runs are written, and never outside
// their row.
//
// `data` holds the file's bytes from the strip's first byte to the end of the file: the strip's
// byte count does not bound the reading. Bits looked ahead past the end read as 0, but a code
// word must begin inside the data. Every failure is an ImageException, thrown with the rows
// decoded so far left in `out`; the caller decides what it means.
class TiffFaxDecoder {
  public:
    TiffFaxDecoder(int64_t fillOrder, int64_t width, int64_t keptColumns = -1);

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
    FaxProgress progress_;
};

}  // namespace codec
