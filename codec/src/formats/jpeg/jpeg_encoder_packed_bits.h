#pragma once

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace codec {

// Scan bits collected most significant first into bytes without stuffing: the stuffed bytes
// (each 0xFF followed by a 0x00) follow from these alone, so a size probe that only needs the
// length counts the 0xFF bytes instead of writing them, and a whole scan is stuffed once.
//
// A put has no branch: the bits are shifted into a 64-bit accumulator, and a flush stores the
// accumulator's pending bits as eight bytes and keeps only the whole ones (0..7 bits stay
// pending). At most two puts of up to 32 bits may come between flushes once at most 7 bits are
// pending, so that no put overflows the accumulator.
class JpegPackedBits {
  public:
    JpegPackedBits() = default;
    JpegPackedBits(const JpegPackedBits& other);
    JpegPackedBits(JpegPackedBits&& other) noexcept { swap(other); }
    JpegPackedBits& operator=(JpegPackedBits other) noexcept {
        swap(other);
        return *this;
    }
    void swap(JpegPackedBits& other) noexcept;

    // The state of a run of puts, kept in locals (registers) by the coder; the bits object must
    // not be used until the cursor is closed.
    class Cursor {
      public:
        explicit Cursor(JpegPackedBits& bits)
            : owner_(bits), acc_(bits.acc_), pending_(bits.pending_), p_(bits.end()) {}
        // Appends the low `n` bits of `bits` (1 <= n <= 32; the bits above n must be 0) without
        // storing them.
        [[gnu::always_inline]] void add(uint32_t bits, int n) {
            acc_ = (acc_ << n) | bits;
            pending_ += n;
        }
        // Stores the whole bytes pending.
        [[gnu::always_inline]] void flush() {
            // Two shifts, as none may be by 64 when nothing is pending.
            const uint64_t left = acc_ << (63 - pending_) << 1;
            const uint64_t word =
                std::endian::native == std::endian::little ? __builtin_bswap64(left) : left;
            __builtin_memcpy(p_, &word, 8);
            p_ += pending_ >> 3;
            pending_ &= 7;
        }
        // add() and flush(), the form the generic block coder uses.
        [[gnu::always_inline]] void put(uint32_t bits, int n) {
            add(bits, n);
            flush();
        }
        void close() {
            owner_.acc_ = acc_;
            owner_.pending_ = pending_;
            owner_.length_ = static_cast<size_t>(p_ - owner_.bytes_.get());
        }

      private:
        JpegPackedBits& owner_;
        uint64_t acc_;
        int pending_;
        uint8_t* p_;
    };

    // Ensures room for `bytes` more whole bytes before the next puts.
    void reserve(size_t bytes) {
        // A flush stores eight bytes wherever it stands.
        if (capacity_ - length_ < bytes + 8) grow(length_ + bytes + 8);
    }
    // Forgets every bit; the storage stays for the next use.
    void clear() {
        length_ = 0;
        acc_ = 0;
        pending_ = 0;
    }
    // Appends the low `n` bits of `bits` (0 <= n <= 32).
    void put(uint32_t bits, int n);
    // Appends the bits of another collection, as if they had been put here.
    void append(const JpegPackedBits& other);
    // Completes a partial last byte with 1-bits.
    void finish();

    // The whole bytes so far (every bit once finish() has run).
    std::span<const uint8_t> bytes() const { return {bytes_.get(), length_}; }
    size_t length() const { return length_; }
    size_t capacity() const { return capacity_; }

  private:
    uint8_t* end() { return bytes_.get() + length_; }
    void grow(size_t required);

    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    // Grown without being filled: only written bytes are read.
    std::unique_ptr<uint8_t[], Free> bytes_;
    size_t capacity_ = 0;
    size_t length_ = 0;
    uint64_t acc_ = 0;  // the pending bits are its low `pending_` bits
    int pending_ = 0;
};

}  // namespace codec
