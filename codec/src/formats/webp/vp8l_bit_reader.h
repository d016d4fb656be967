#pragma once

#include <cstdint>

#include "util/bit_reader.h"
#include "util/image_exception.h"
#include "util/input_buffer.h"

namespace codec {

// The lossless bitstream's reader: the shared least-significant-first reader over the bytes
// from the cursor to the view's end. Past the end the stream reads as zero bits, which the
// decoder accepts (a cut-short stream decodes to its end); a stream shorter than the 8-byte
// window loads what exists.
class VP8LBitReader {
  public:
    VP8LBitReader() = default;
    explicit VP8LBitReader(const InputBuffer& input) : reader_(bytesOf(input)) {}

    // The next n bits (n <= 24), least significant first.
    uint32_t readBits(int n) {
        if (n > 24 || n < 0) throw ImageException("Not enough data in input.");
        return reader_.read(n);
    }
    uint32_t peek(int n) const { return reader_.peek(n); }
    void skip(int n) { reader_.skip(n); }
    // Tops up the window before a symbol or a pixel is decoded.
    void fill() { reader_.fill(); }
    // Tops up the window only when fewer than 32 bits are left in it: enough for two symbols
    // (15 bits at most each), so a pixel's four symbols need two such checks and most pass
    // without a load.
    void fillForTwoSymbols() {
        if (reader_.bitsInWindow() < 32) reader_.fill();
    }
    bool eos() const { return reader_.eos(); }

  private:
    static std::span<const uint8_t> bytesOf(const InputBuffer& input) {
        const int64_t size = input.listLength();
        const int64_t from = input.offset < 0 ? 0 : input.offset > size ? size : input.offset;
        const int64_t to = input.end > size ? size : input.end < from ? from : input.end;
        return input.bytes().subspan(static_cast<size_t>(from), static_cast<size_t>(to - from));
    }

    LsbBitReader reader_;
};

}  // namespace codec
