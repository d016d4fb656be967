#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace codec {

// The order of bits: which bit of a byte comes first in the stream, and likewise which end of a
// code or table index holds its first bit. One enumeration for the readers, LZW and prefix codes.
enum class BitOrder { lsbFirst, msbFirst };

// Reads a byte stream as bits through a 64-bit window, in `Order`: least significant bit of each
// byte first (a value's first bit lowest) or most significant first (a value's first bit
// highest). The end of the data is not an error here: bits past it read as 0 and `eos()` turns
// true, so a caller checks the flag once per row or per code instead of paying for an exception
// per bit. The window is refilled with one 8-byte load while 8 bytes remain and byte by byte
// after that, so no load ever touches memory past the data. `InByte` says which bit of each byte
// the stream holds first; where it differs from `Order` the bits of every byte are reversed as
// they are loaded (an MSB-first stream whose bytes hold their first bit lowest, as bilevel TIFF
// strips with FillOrder 2). The orders are template arguments, so each compiles to its own
// straight code.
template <BitOrder Order, BitOrder InByte = Order>
class BitReader {
    static constexpr bool MsbFirst = Order == BitOrder::msbFirst;
    static constexpr bool ReversedBytes = InByte != Order;

  public:
    BitReader() = default;
    explicit BitReader(std::span<const uint8_t> data) : data_(data.data()), size_(data.size()) {
        fill();
    }

    // Tops the window up to at least 56 bits while data remains.
    void fill() {
        if (count_ > 56) return;
        if (size_ - pos_ >= 8) {
            // The window's bits beyond the valid ones already hold the stream's next bits (or
            // zeros), so OR-ing the same stream bits over them is harmless.
            if constexpr (MsbFirst) {
                window_ |= orderBits(loadBe64(data_ + pos_)) >> count_;
            } else {
                window_ |= orderBits(loadLe64(data_ + pos_)) << count_;
            }
            const int bytes = (63 - count_) >> 3;
            pos_ += static_cast<size_t>(bytes);
            count_ += bytes * 8;
            return;
        }
        while (count_ <= 56 && pos_ < size_) {
            const auto byte = static_cast<uint64_t>(orderBits(data_[pos_++]));
            window_ |= MsbFirst ? byte << (56 - count_) : byte << count_;
            count_ += 8;
        }
    }

    // The next n bits (0 <= n <= 32) without consuming them, the first bit lowest (LSB first) or
    // highest (MSB first); bits past the data are 0. At least min(n, bits left) of them are valid
    // after a fill() with no reads since.
    uint32_t peek(int n) const {
        if constexpr (MsbFirst) {
            return n == 0 ? 0 : static_cast<uint32_t>(window_ >> (64 - n));
        } else {
            return static_cast<uint32_t>(window_ & ((uint64_t{1} << n) - 1));
        }
    }
    // Consumes n bits (0 <= n <= 32); consuming more than the data holds sets eos().
    void skip(int n) {
        if (n > count_) {
            fill();
            if (n > count_) {
                eos_ = true;
                window_ = 0;
                count_ = 0;
                return;
            }
        }
        if constexpr (MsbFirst) {
            window_ <<= n;
        } else {
            window_ >>= n;
        }
        count_ -= n;
    }
    // Fills, then reads n bits (0 <= n <= 32).
    uint32_t read(int n) {
        fill();
        const uint32_t v = peek(n);
        skip(n);
        return v;
    }

    // Drops the rest of the current byte.
    void alignToByte() { skip(count_ & 7); }

    bool eos() const { return eos_; }
    // Bits in the window that came from the data.
    int bitsInWindow() const { return count_; }
    // Bytes of the data not yet loaded into the window.
    size_t bytesLeft() const { return size_ - pos_; }
    // Bits of the data consumed so far.
    uint64_t bitPosition() const { return static_cast<uint64_t>(pos_) * 8 - count_; }

  private:
    // One unaligned 8-byte load each (the compiler keeps a loop of byte loads as eight). GCC
    // sees the load inlined into callers whose buffer is shorter than 8 bytes and warns, though
    // fill() takes this path only while 8 bytes remain.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
    static uint64_t loadLe64(const uint8_t* p) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return std::endian::native == std::endian::little ? v : __builtin_bswap64(v);
    }
    static uint64_t loadBe64(const uint8_t* p) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return std::endian::native == std::endian::big ? v : __builtin_bswap64(v);
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    // Reverses the bits inside every byte of v when the stream's bytes hold them reversed.
    static uint64_t orderBits(uint64_t v) {
        if constexpr (ReversedBytes) {
            v = ((v >> 1) & 0x5555555555555555u) | ((v & 0x5555555555555555u) << 1);
            v = ((v >> 2) & 0x3333333333333333u) | ((v & 0x3333333333333333u) << 2);
            v = ((v >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((v & 0x0F0F0F0F0F0F0F0Fu) << 4);
        }
        return v;
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    uint64_t window_ = 0;  // the next bit of the stream is bit 0 (LSB first) or bit 63 (MSB first)
    int count_ = 0;        // bits of window_ that came from the data
    bool eos_ = false;
};

// Bits least significant first in each byte (the order of lossless WebP streams).
using LsbBitReader = BitReader<BitOrder::lsbFirst>;
// Bits most significant first in each byte (the order of TIFF fax streams).
using MsbBitReader = BitReader<BitOrder::msbFirst>;

}  // namespace codec
