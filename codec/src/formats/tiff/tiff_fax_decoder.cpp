#include "formats/tiff/tiff_fax_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "formats/tiff/tiff_fax_codes.h"
#include "util/bit_reader.h"
#include "util/image_exception.h"

namespace codec {

namespace {

// The changing elements of one row. The list grows with the changes decoded, so a page that
// claims a great width costs no more than its data; a change past `capacity` ends the strip
// (damaged data can end more runs than a row has pixels, runs of length 0).
class FaxChanges {
  public:
    explicit FaxChanges(size_t capacity) : capacity_(capacity) {}

    void clear() { size_ = 0; }
    size_t size() const { return size_; }
    int64_t operator[](size_t i) const { return items_[i]; }
    void push(int64_t position) {
        if (size_ == items_.size()) grow();
        items_[size_++] = position;
    }

  private:
    // Kept out of push() so that push stays small enough to inline at every run.
    [[gnu::noinline]] void grow() {
        if (size_ == capacity_) {
            throw ImageException("TIFF fax row with more colour changes than pixels");
        }
        items_.resize(std::min(capacity_, std::max<size_t>(64, size_ * 2)));
    }

    std::vector<int64_t> items_;
    size_t size_ = 0;
    size_t capacity_;
};

// The decoder's state over one strip: the read position, the output rows, and the changing
// elements (the positions where a run ends) of the row being decoded and of the one before.
// Codes are read most significant bit first; `FillOrder` is the bit each byte holds first.
template <BitOrder FillOrder>
class FaxStrip {
  public:
    FaxStrip(std::span<const uint8_t> data, std::span<uint8_t> out, int64_t width, int64_t kept,
             int64_t stride)
        : reader_(data),
          out_(out),
          width_(width),
          kept_(kept),
          stride_(stride),
          // A row that changes colour at every pixel ends width + 1 runs, and its end is
          // recorded once more.
          reference_(static_cast<size_t>(width) + 2),
          current_(static_cast<size_t>(width) + 2) {}

    // Rows that fit in the output (the last one needs only its kept columns); no run is
    // written past them.
    int64_t rowsInOutput() const {
        const int64_t rowBytes = (kept_ + 7) / 8;
        const auto size = static_cast<int64_t>(out_.size());
        return stride_ > 0 && size >= rowBytes ? (size - rowBytes) / stride_ + 1 : 0;
    }

    // Pixels of the row being decoded up to its last complete run, counted from startRow().
    void startRow() { lastRunEnd_ = 0; }
    int64_t decodedInRow() const { return std::clamp<int64_t>(lastRunEnd_, 0, width_); }

    // The reference row before the first T.6 row: all white.
    void startWhite() {
        current_.clear();
        record(width_);
        record(width_);
    }

    // One row of run lengths, white first. Under modified Huffman a row that comes out exactly
    // `width` pixels long is followed by the fill bits to the next byte.
    void oneDimensionalRow(int64_t row, bool alignAfter) {
        uint8_t* line = rowBytes(row);
        current_.clear();
        int64_t p = 0;
        bool complete = false;
        while (p < width_) {
            p += runLength<true>();
            record(p);
            if (p == width_) {
                complete = true;
                break;
            }
            if (p > width_) break;
            const int64_t black = runLength<false>();
            setBlack(line, p, p + black);
            p += black;
            record(p);
            if (p == width_) {
                complete = true;
                break;
            }
        }
        if (complete && alignAfter) reader_.alignToByte();
        record(p);
    }

    // One row of modified READ against the row before. T.6 also takes uncompressed mode.
    void twoDimensionalRow(int64_t row, bool t6) {
        uint8_t* line = rowBytes(row);
        std::swap(reference_, current_);
        current_.clear();
        lastChangeIndex_ = 0;
        int64_t p = 0;
        int64_t a0 = -1;
        bool white = true;
        while (p < width_) {
            findB1B2(a0, white);
            const FaxModeEntry mode = modes_[peek(kFaxModePeekBits)];
            switch (mode.mode) {
                case FaxMode::pass:
                    consume(mode.length);
                    if (!white) setBlack(line, p, b2_);
                    p = a0 = b2_;
                    break;
                case FaxMode::horizontal: {
                    consume(mode.length);
                    const int64_t first = white ? runLength<true>() : runLength<false>();
                    const int64_t second = white ? runLength<false>() : runLength<true>();
                    const int64_t a1 = p + first;
                    const int64_t a2 = a1 + second;
                    if (white) {
                        setBlack(line, a1, a2);
                    } else {
                        setBlack(line, p, a1);
                    }
                    record(a1);
                    record(a2);
                    p = a0 = a2;
                    break;
                }
                case FaxMode::vertical: {
                    consume(mode.length);
                    const int64_t a1 = b1_ + mode.offset;
                    record(a1);
                    if (!white) setBlack(line, p, a1);
                    p = a0 = a1;
                    white = !white;
                    break;
                }
                case FaxMode::extension:
                    if (!t6) throw ImageException("TIFFFaxDecoder4");
                    consume(mode.length);
                    // 111 selects uncompressed mode, the only extension taken.
                    if (peek(3) != 7) throw ImageException("TIFFFaxDecoder5");
                    consume(3);
                    p = uncompressed(line, p, white);
                    a0 = p;
                    break;
                case FaxMode::invalid:
                    if (!t6) throw ImageException("TIFFFaxDecoder4");
                    throw ImageException("TIFFFaxDecoder5 10");
            }
        }
        record(p);
    }

    // The end-of-line code before a T.4 row, after the fill bits when they are allowed. Its
    // result: 1 for a one-dimensional row, 0 for a two-dimensional one.
    int endOfLine(bool fillBits, bool twoDimensional) {
        if (!fillBits) {
            if (peek(12) == 1) {
                consume(12);
            } else {
                // Zero fill bits before the code: at least eleven zeros, then the 1.
                int zeros = 0;
                while (peek(1) == 0) {
                    consume(1);
                    ++zeros;
                }
                if (zeros < 11) throw ImageException("TIFFFaxDecoder6");
                consume(1);
            }
        } else {
            // The code ends on a byte boundary: zeros to the boundary (a whole byte when already
            // there, one more when fewer than the four zeros that the code's last byte lacks),
            // then zero bytes up to the byte 1.
            const int toBoundary = 8 - static_cast<int>(reader_.bitPosition() % 8);
            if (peek(toBoundary) != 0) throw ImageException("TIFFFaxDecoder8");
            consume(toBoundary);
            if (toBoundary < 4) {
                if (peek(8) != 0) throw ImageException("TIFFFaxDecoder8");
                consume(8);
            }
            for (;;) {
                const uint32_t byte = peek(8);
                consume(8);
                if (byte == 1) break;
                if (byte != 0) throw ImageException("TIFFFaxDecoder8");
            }
        }
        if (!twoDimensional) return 1;
        const uint32_t bit = peek(1);
        consume(1);
        return static_cast<int>(bit);
    }

  private:
    uint8_t* rowBytes(int64_t row) { return out_.data() + row * stride_; }

    // The next n bits. A code word must begin inside the data; the bits after the data's end
    // read as 0. While the window holds 32 bits of data the read position is inside it, so
    // only a low window refills and checks.
    uint32_t peek(int n) {
        if (reader_.bitsInWindow() < 32) refill();
        return reader_.peek(n);
    }
    // After a fill the window is empty only when every bit of the data has been read.
    void refill() {
        reader_.fill();
        if (reader_.bitsInWindow() == 0) {
            throw ImageException("TIFF fax data ends inside the strip's rows");
        }
    }
    void consume(int n) { reader_.skip(n); }

    // One whole run: make-up codes, then the terminating code.
    template <bool White>
    int64_t runLength() {
        int64_t run = 0;
        for (;;) {
            const FaxRunEntry e =
                White ? whiteRuns_[peek(kFaxWhitePeekBits)] : blackRuns_[peek(kFaxBlackPeekBits)];
            switch (e.kind) {
                case FaxRunKind::terminating:
                case FaxRunKind::blackFiller:
                    consume(e.length);
                    return run + e.run;
                case FaxRunKind::makeUp:
                    consume(e.length);
                    run += e.run;
                    break;
                case FaxRunKind::endOfLine:
                    throw ImageException(White ? "TIFFFaxDecoder1" : "TIFFFaxDecoder2");
                case FaxRunKind::invalid:
                    throw ImageException("TIFFFaxDecoder0");
            }
        }
    }

    // Records a changing element of the row being decoded.
    void record(int64_t position) {
        current_.push(position);
        lastRunEnd_ = position;
    }

    // b1: the first change on the reference row to the right of a0 to the colour opposite the
    // current one; b2 the change after it. Changes to black stand at even indices, changes to
    // white at odd ones, so the search steps by 2 from the index before the last hit, its bit
    // 0 cleared for white and set for black. Without a hit b1 and b2 stay as they were.
    void findB1B2(int64_t a0, bool white) {
        size_t i = lastChangeIndex_ > 0 ? lastChangeIndex_ - 1 : 0;
        i = white ? (i & ~size_t{1}) : (i | 1);
        const size_t size = reference_.size();
        for (; i < size; i += 2) {
            if (reference_[i] > a0) {
                b1_ = reference_[i];
                lastChangeIndex_ = i;
                if (i + 1 < size) b2_ = reference_[i + 1];
                return;
            }
        }
    }

    // Uncompressed mode from p in the given colour, up to its exit code; returns the position
    // after it and leaves `white` as the colour of the next run. Each code word is a count of
    // 0 bits before a 1: up to 4 give that many white pixels and one black, 5 five white
    // pixels, 6 or more that count less 6 white pixels and the end of the mode, after which a
    // bit gives the next colour (1 black).
    int64_t uncompressed(uint8_t* line, int64_t p, bool& white) {
        const auto paint = [&](bool toWhite, int64_t n) {
            if (n <= 0) return;
            if (white != toWhite) {
                record(p);
                white = toWhite;
            }
            if (!toWhite) setBlack(line, p, p + n);
            p += n;
        };
        for (;;) {
            int64_t zeros = 0;
            uint32_t bits;
            while ((bits = peek(32)) == 0) {
                consume(32);
                zeros += 32;
            }
            const int lead = std::countl_zero(bits);
            consume(lead + 1);
            zeros += lead;
            if (zeros <= 4) {
                paint(true, zeros);
                paint(false, 1);
            } else if (zeros == 5) {
                paint(true, 5);
            } else {
                paint(true, zeros - 6);
                const bool nextWhite = peek(1) == 0;
                consume(1);
                if (nextWhite != white) {
                    record(p);
                    white = nextWhite;
                }
                return p;
            }
        }
    }

    // Sets the pixels [from, to) of a row black, cut to the row's kept columns.
    void setBlack(uint8_t* line, int64_t from, int64_t to) const {
        setRowBits(line, std::max<int64_t>(from, 0), std::min(to, kept_));
    }

    BitReader<BitOrder::msbFirst, FillOrder> reader_;
    std::span<uint8_t> out_;
    int64_t width_;
    int64_t kept_;
    int64_t stride_;
    const FaxRunEntry* whiteRuns_ = faxWhiteRuns().data();
    const FaxRunEntry* blackRuns_ = faxBlackRuns().data();
    const FaxModeEntry* modes_ = faxModes().data();
    FaxChanges reference_;  // the row before
    FaxChanges current_;    // the row being decoded
    int64_t lastRunEnd_ = 0;
    size_t lastChangeIndex_ = 0;
    int64_t b1_ = 0;
    int64_t b2_ = 0;
};

}  // namespace

TiffFaxDecoder::TiffFaxDecoder(int64_t fillOrder, int64_t width, int64_t keptColumns,
                               int64_t rowStride)
    : fillOrder_(fillOrder),
      width_(width),
      kept_(keptColumns < 0 ? width : std::min(keptColumns, width)),
      stride_(rowStride < 0 ? (kept_ + 7) / 8 : rowStride) {}

void TiffFaxDecoder::decode1D(std::span<uint8_t> out, std::span<const uint8_t> data,
                              int64_t height) {
    decode(FaxCoding::modifiedHuffman, out, data, height, 0);
}

void TiffFaxDecoder::decode2D(std::span<uint8_t> out, std::span<const uint8_t> data, int64_t height,
                              int64_t t4Options) {
    decode(FaxCoding::t4, out, data, height, t4Options);
}

void TiffFaxDecoder::decodeT6(std::span<uint8_t> out, std::span<const uint8_t> data, int64_t height,
                              int64_t /*t6Options*/) {
    decode(FaxCoding::t6, out, data, height, 0);
}

namespace {

template <BitOrder FillOrder>
void decodeRow(FaxStrip<FillOrder>& strip, FaxCoding coding, int64_t r, bool fillBits,
               bool twoDimensional) {
    switch (coding) {
        case FaxCoding::modifiedHuffman:
            strip.oneDimensionalRow(r, true);
            break;
        case FaxCoding::t4: {
            const int oneDimensional = strip.endOfLine(fillBits, twoDimensional);
            if (r == 0 && oneDimensional != 1) throw ImageException("TIFFFaxDecoder3");
            if (oneDimensional == 1) {
                strip.oneDimensionalRow(r, false);
            } else {
                strip.twoDimensionalRow(r, false);
            }
            break;
        }
        case FaxCoding::t6:
            strip.twoDimensionalRow(r, true);
            break;
    }
}

template <BitOrder FillOrder>
void decodeRows(FaxCoding coding, std::span<uint8_t> out, std::span<const uint8_t> data,
                int64_t width, int64_t kept, int64_t stride, int64_t height, int64_t t4Options,
                FaxProgress& progress) {
    FaxStrip<FillOrder> strip(data, out, width, kept, stride);
    const int64_t rows = std::min(height, strip.rowsInOutput());
    const bool fillBits = (t4Options & 4) != 0;
    const bool twoDimensional = (t4Options & 1) != 0;
    if (coding == FaxCoding::t6) strip.startWhite();
    for (int64_t r = 0; r < rows; ++r) {
        strip.startRow();
        try {
            decodeRow(strip, coding, r, fillBits, twoDimensional);
        } catch (...) {
            progress.pixelsInFailedRow = strip.decodedInRow();
            throw;
        }
        progress.rows = r + 1;
    }
}

}  // namespace

void TiffFaxDecoder::decode(FaxCoding coding, std::span<uint8_t> out, std::span<const uint8_t> data,
                            int64_t height, int64_t t4Options) {
    progress_ = {};
    if (height <= 0 || width_ <= 0 || kept_ <= 0) return;
    if (fillOrder_ == 1) {
        decodeRows<BitOrder::msbFirst>(coding, out, data, width_, kept_, stride_, height, t4Options,
                                       progress_);
    } else if (fillOrder_ == 2) {
        decodeRows<BitOrder::lsbFirst>(coding, out, data, width_, kept_, stride_, height, t4Options,
                                       progress_);
    } else {
        throw ImageException("TIFFFaxDecoder7");
    }
}

}  // namespace codec
