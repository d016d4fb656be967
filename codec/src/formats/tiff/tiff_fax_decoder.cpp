#include "formats/tiff/tiff_fax_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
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
    const int64_t* data() const { return items_.data(); }
    void push(int64_t position) {
        if (size_ == room()) grow();
        items_[size_++] = position;
    }

    // Two positions past every other just after the list's end: the search for b1 stops at one
    // of them without checking the index at every step.
    void terminate() {
        if (items_.size() < size_ + 2) items_.resize(size_ + 2);
        items_[size_] = items_[size_ + 1] = std::numeric_limits<int64_t>::max();
    }

    // A row's decoding appends through its own copy of the end and the room (see FaxRowWriter)
    // and hands the count back.
    int64_t* items() { return items_.data(); }
    // The storage's entries up to the capacity (past it stand only the end's two).
    size_t room() const { return std::min(items_.size(), capacity_); }
    void setSize(size_t size) { size_ = size; }
    // Kept out of push() so that push stays small enough to inline at every run.
    [[gnu::noinline]] void grow() {
        if (size_ == capacity_) {
            throw ImageException("TIFF fax row with more colour changes than pixels");
        }
        items_.resize(std::min(capacity_, std::max<size_t>(64, size_ * 2)));
    }

  private:
    std::vector<int64_t> items_;
    size_t size_ = 0;
    size_t capacity_;
};

// Appends to a FaxChanges from locals: the rows are written through byte pointers, which may
// alias anything in memory, so a list's end kept there would be reloaded after every run.
class FaxRowWriter {
  public:
    explicit FaxRowWriter(FaxChanges& changes)
        : changes_(changes),
          items_(changes.items()),
          size_(changes.size()),
          room_(changes.room()) {}

    [[gnu::always_inline]] void push(int64_t position) {
        if (size_ == room_) grow();
        items_[size_++] = position;
    }
    // Hands the count back to the list (before anything else appends to it).
    void finish() { changes_.setSize(size_); }
    // Takes the list's count and storage again after something else appended to it.
    void reload() {
        items_ = changes_.items();
        size_ = changes_.size();
        room_ = changes_.room();
    }

  private:
    [[gnu::noinline]] void grow() {
        changes_.setSize(size_);
        changes_.grow();
        items_ = changes_.items();
        room_ = changes_.room();
    }

    FaxChanges& changes_;
    int64_t* items_;
    size_t size_;
    size_t room_;
};

[[noreturn, gnu::noinline, gnu::cold]] void throwFax(const char* message) {
    throw ImageException(message);
}

// The decoder's state over one strip: the read position, the output rows, and the changing
// elements (the positions where a run ends) of the row being decoded and of the one before.
// Codes are read most significant bit first; `FillOrder` is the bit each byte holds first.
//
// A row decodes with the reader, the list's end and its own progress in locals (the rows are
// written through byte pointers, which may alias any member) and puts them back when it ends;
// a failure puts back the progress that decodedInRow() reports.
template <BitOrder FillOrder>
class FaxStrip {
    using Reader = BitReader<BitOrder::msbFirst, FillOrder>;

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
    [[gnu::flatten]] void oneDimensionalRow(int64_t row, bool alignAfter) {
        uint8_t* line = rowBytes(row);
        current_.clear();
        Reader r = reader_;
        FaxRowWriter changes(current_);
        const int64_t width = width_;
        const int64_t kept = kept_;
        int64_t lastRunEnd = lastRunEnd_;
        const auto record = [&](int64_t position) {
            changes.push(position);
            lastRunEnd = position;
        };
        try {
            int64_t p = 0;
            bool complete = false;
            while (p < width) {
                p += runLength<true>(r, whiteRuns_);
                record(p);
                if (p == width) {
                    complete = true;
                    break;
                }
                if (p > width) break;
                const int64_t black = runLength<false>(r, blackRuns_);
                setBlack(line, p, p + black, kept);
                p += black;
                record(p);
                if (p == width) {
                    complete = true;
                    break;
                }
            }
            if (complete && alignAfter) r.alignToByte();
            record(p);
        } catch (...) {
            lastRunEnd_ = lastRunEnd;
            throw;
        }
        changes.finish();
        reader_ = r;
        lastRunEnd_ = lastRunEnd;
    }

    // One row of modified READ against the row before. T.6 also takes uncompressed mode.
    [[gnu::flatten]] void twoDimensionalRow(int64_t row, bool t6) {
        uint8_t* line = rowBytes(row);
        std::swap(reference_, current_);
        current_.clear();
        Reader r = reader_;
        FaxRowWriter changes(current_);
        reference_.terminate();
        const int64_t* reference = reference_.data();
        const size_t referenceSize = reference_.size();
        const int64_t width = width_;
        const int64_t kept = kept_;
        int64_t lastRunEnd = lastRunEnd_;
        int64_t b1 = b1_;
        int64_t b2 = b2_;
        size_t searchFrom = 0;  // the index before the last hit
        const auto record = [&](int64_t position) {
            changes.push(position);
            lastRunEnd = position;
        };
        // b1: the first change on the reference row to the right of a0 to the colour opposite
        // the current one; b2 the change after it. Changes to black stand at even indices,
        // changes to white at odd ones, so the search steps by 2 from the index before the last
        // hit, its bit 0 cleared for white and set for black. Without a hit b1 and b2 stay as
        // they were.
        const auto findB1B2 = [&](int64_t a0, bool white) {
            size_t i = (searchFrom & ~size_t{1}) | size_t{!white};
            while (reference[i] <= a0) i += 2;
            if (i >= referenceSize) return;
            b1 = reference[i];
            searchFrom = i - size_t{i > 0};
            if (i + 1 < referenceSize) b2 = reference[i + 1];
        };
        // Uncompressed mode works on the members: true while they hold the row's state.
        bool inMembers = false;
        try {
            int64_t p = 0;
            int64_t a0 = -1;
            bool white = true;
            while (p < width) {
                findB1B2(a0, white);
                const FaxModeEntry mode = modes_[peekBits(r, kFaxModePeekBits)];
                switch (mode.mode) {
                    case FaxMode::pass:
                        r.skip(mode.length);
                        if (!white) setBlack(line, p, b2, kept);
                        p = a0 = b2;
                        break;
                    case FaxMode::horizontal: {
                        r.skip(mode.length);
                        int64_t a1;
                        int64_t a2;
                        if (white) {
                            a1 = p + runLength<true>(r, whiteRuns_);
                            a2 = a1 + runLength<false>(r, blackRuns_);
                            setBlack(line, a1, a2, kept);
                        } else {
                            a1 = p + runLength<false>(r, blackRuns_);
                            a2 = a1 + runLength<true>(r, whiteRuns_);
                            setBlack(line, p, a1, kept);
                        }
                        record(a1);
                        record(a2);
                        p = a0 = a2;
                        break;
                    }
                    case FaxMode::vertical: {
                        r.skip(mode.length);
                        const int64_t a1 = b1 + mode.offset;
                        record(a1);
                        if (!white) setBlack(line, p, a1, kept);
                        p = a0 = a1;
                        white = !white;
                        break;
                    }
                    case FaxMode::extension:
                        if (!t6) throwFax("TIFFFaxDecoder4");
                        r.skip(mode.length);
                        // 111 selects uncompressed mode, the only extension taken.
                        if (peekBits(r, 3) != 7) throwFax("TIFFFaxDecoder5");
                        r.skip(3);
                        changes.finish();
                        reader_ = r;
                        lastRunEnd_ = lastRunEnd;
                        inMembers = true;
                        {
                            // A copy, so that `white` itself stays out of memory.
                            bool colour = white;
                            p = uncompressed(line, p, colour);
                            white = colour;
                        }
                        inMembers = false;
                        changes.reload();
                        r = reader_;
                        lastRunEnd = lastRunEnd_;
                        a0 = p;
                        break;
                    case FaxMode::invalid:
                        if (!t6) throwFax("TIFFFaxDecoder4");
                        throwFax("TIFFFaxDecoder5 10");
                }
            }
            record(p);
        } catch (...) {
            if (!inMembers) lastRunEnd_ = lastRunEnd;
            throw;
        }
        changes.finish();
        reader_ = r;
        lastRunEnd_ = lastRunEnd;
        b1_ = b1;
        b2_ = b2;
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
    [[gnu::always_inline]] static uint32_t peekBits(Reader& r, int n) {
        if (r.bitsInWindow() < 32) {
            // After a fill the window is empty only when every bit of the data has been read.
            r.fill();
            if (r.bitsInWindow() == 0) throwFax("TIFF fax data ends inside the strip's rows");
        }
        return r.peek(n);
    }
    uint32_t peek(int n) { return peekBits(reader_, n); }
    void consume(int n) { reader_.skip(n); }

    // One whole run: make-up codes, then the terminating code.
    template <bool White>
    [[gnu::always_inline]] static int64_t runLength(Reader& r, const FaxRunEntry* runs) {
        int64_t run = 0;
        for (;;) {
            const FaxRunEntry e = runs[peekBits(r, White ? kFaxWhitePeekBits : kFaxBlackPeekBits)];
            switch (e.kind) {
                case FaxRunKind::terminating:
                case FaxRunKind::blackFiller:
                    r.skip(e.length);
                    return run + e.run;
                case FaxRunKind::makeUp:
                    r.skip(e.length);
                    run += e.run;
                    break;
                case FaxRunKind::endOfLine:
                    throwFax(White ? "TIFFFaxDecoder1" : "TIFFFaxDecoder2");
                case FaxRunKind::invalid:
                    throwFax("TIFFFaxDecoder0");
            }
        }
    }

    // Records a changing element of the row being decoded.
    void record(int64_t position) {
        current_.push(position);
        lastRunEnd_ = position;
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
            if (!toWhite) setBlack(line, p, p + n, kept_);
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
    [[gnu::always_inline]] static void setBlack(uint8_t* line, int64_t from, int64_t to,
                                                int64_t kept) {
        setRowBits(line, std::max<int64_t>(from, 0), std::min(to, kept));
    }

    Reader reader_;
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
