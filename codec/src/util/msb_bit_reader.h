#pragma once

#include <cstdint>
#include <span>

namespace codec {

// The order of the bits inside each byte of the stream: most significant first, or least
// significant first (bilevel TIFF strips with FillOrder 2), which reads as if every byte were
// reversed.
enum class ByteBitOrder { msbFirst, lsbFirst };

// Reads a byte stream as bits, the first bit of each byte first, through a 64-bit window. The
// twin of LsbBitReader with the same end-of-data rule: bits past the data read as 0 and `eos()`
// turns true; no load ever touches memory past the data.
template <ByteBitOrder Order>
class BasicMsbBitReader {
  public:
    BasicMsbBitReader() = default;
    explicit BasicMsbBitReader(std::span<const uint8_t> data)
        : data_(data.data()), size_(data.size()) {
        fill();
    }

    // Tops the window up to at least 56 bits while data remains.
    void fill() {
        if (count_ > 56) return;
        if (size_ - pos_ >= 8) {
            // Bits below the valid ones already hold the stream's next bits (or zeros), so
            // OR-ing the same stream bits over them is harmless.
            window_ |= loadBe64(data_ + pos_) >> count_;
            const int bytes = (63 - count_) >> 3;
            pos_ += static_cast<size_t>(bytes);
            count_ += bytes * 8;
            return;
        }
        while (count_ <= 56 && pos_ < size_) {
            window_ |= static_cast<uint64_t>(orderBits(data_[pos_++])) << (56 - count_);
            count_ += 8;
        }
    }

    // The next n bits (0 <= n <= 32), first bit highest, without consuming them; bits past the
    // data are 0.
    uint32_t peek(int n) const { return n == 0 ? 0 : static_cast<uint32_t>(window_ >> (64 - n)); }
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
        window_ <<= n;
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
    int bitsInWindow() const { return count_; }
    size_t bytesLeft() const { return size_ - pos_; }
    uint64_t bitPosition() const { return static_cast<uint64_t>(pos_) * 8 - count_; }

  private:
    static uint64_t loadBe64(const uint8_t* p) {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
        return orderBits(v);
    }
    // Reverses the bits inside every byte of v for least-significant-first streams.
    static uint64_t orderBits(uint64_t v) {
        if constexpr (Order == ByteBitOrder::lsbFirst) {
            v = ((v >> 1) & 0x5555555555555555u) | ((v & 0x5555555555555555u) << 1);
            v = ((v >> 2) & 0x3333333333333333u) | ((v & 0x3333333333333333u) << 2);
            v = ((v >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((v & 0x0F0F0F0F0F0F0F0Fu) << 4);
        }
        return v;
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    uint64_t window_ = 0;  // bit 63 is the next bit of the stream
    int count_ = 0;        // bits of window_ that came from the data
    bool eos_ = false;
};

using MsbBitReader = BasicMsbBitReader<ByteBitOrder::msbFirst>;

}  // namespace codec
