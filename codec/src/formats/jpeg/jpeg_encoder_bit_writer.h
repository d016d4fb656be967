#pragma once

#include <bit>
#include <cstdint>

#include "formats/jpeg/jpeg_encoder_stuffing.h"
#include "util/output_buffer.h"

namespace codec {

// Bits appended most significant first to a 64-bit word: `acc` holds the pending bits
// right-aligned and `free` is 64 minus their number (1..64). put() hands a full word to
// `flush(word)` and keeps the bits that did not fit.
template <typename Flush>
[[gnu::always_inline]] inline void putJpegBits(uint64_t& acc, int& free, uint32_t bits, int n,
                                               Flush&& flush) {
    if (n < free) {
        acc = (acc << n) | bits;
        free -= n;
        return;
    }
    const int over = n - free;
    flush((acc << free) | (static_cast<uint64_t>(bits) >> over));
    acc = over == 0 ? 0 : bits & ((1u << over) - 1);
    free = 64 - over;
}

// The entropy-coded data writer: bits go out most significant first, every 0xFF byte is followed
// by a stuffed 0x00, and finish() completes a partial last byte with 1-bits. Bits are collected
// in a 64-bit word and written eight bytes at a time; the bytes are the same as writing each
// byte as soon as it is complete.
//
// Room is reserved per block with reserve(), so put() writes through a raw pointer. A Cursor
// keeps the state in locals for a run of puts (a block's), where the compiler can hold it in
// registers; the writer must not be used until the cursor is closed.
class JpegBitWriter {
  public:
    explicit JpegBitWriter(OutputBuffer& out) : out_(out) {}

    // Ensures room for `bytes` more output bytes (stuffing included) before the next puts.
    void reserve(size_t bytes) {
        if (out_.capacity() - out_.length() < bytes + 16)
            out_.expandBuffer(out_.length() + bytes + 16);
    }

    class Cursor {
      public:
        explicit Cursor(JpegBitWriter& writer)
            : writer_(writer),
              acc_(writer.acc_),
              free_(writer.free_),
              p_(writer.out_.data() + writer.out_.length()) {}
        // Appends the low `n` bits of `bits` (1 <= n <= 32; the bits above n must be 0).
        [[gnu::always_inline]] void put(uint32_t bits, int n) {
            putJpegBits(acc_, free_, bits, n, [this](uint64_t word) { p_ = writeWord(p_, word); });
        }
        void close() {
            writer_.acc_ = acc_;
            writer_.free_ = free_;
            writer_.out_.setLength(static_cast<size_t>(p_ - writer_.out_.data()));
        }

      private:
        JpegBitWriter& writer_;
        uint64_t acc_;
        int free_;
        uint8_t* p_;
    };

    // Appends the low `n` bits of `bits` (1 <= n <= 32; the bits above n must be 0).
    void put(uint32_t bits, int n) {
        Cursor cursor(*this);
        cursor.put(bits, n);
        cursor.close();
    }

    // Writes the whole bytes still pending and pads the last partial byte with 1-bits.
    void finish() {
        int pending = 64 - free_;
        const int pad = (8 - pending % 8) % 8;
        if (pad != 0) {
            put((1u << pad) - 1, pad);
            pending = 64 - free_;
        }
        if (free_ == 64) return;
        uint8_t* p = out_.data() + out_.length();
        for (int shift = pending - 8; shift >= 0; shift -= 8) {
            const uint8_t byte = static_cast<uint8_t>(acc_ >> shift);
            *p++ = byte;
            if (byte == 0xFF) *p++ = 0;
        }
        out_.setLength(static_cast<size_t>(p - out_.data()));
        acc_ = 0;
        free_ = 64;
    }

  private:
    // The eight bytes of `word` at p, most significant first, each 0xFF followed by a 0x00;
    // returns the end.
    [[gnu::always_inline]] static uint8_t* writeWord(uint8_t* p, uint64_t word) {
        if (!jpegWordHasFF(word)) [[likely]] {
            const uint64_t big =
                std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
            __builtin_memcpy(p, &big, 8);
            return p + 8;
        }
        for (int shift = 56; shift >= 0; shift -= 8) {
            const uint8_t byte = static_cast<uint8_t>(word >> shift);
            *p++ = byte;
            if (byte == 0xFF) *p++ = 0;
        }
        return p;
    }

    OutputBuffer& out_;
    uint64_t acc_ = 0;  // the pending bits, right-aligned
    int free_ = 64;     // 64 minus the number of pending bits (1..64)
};

}  // namespace codec
