#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "util/input_buffer.h"

namespace codec {

// Its own reader, not util/bit_reader.h: an arithmetic decoder of decisions, not stored bits.
// The boolean entropy decoder of one partition. `range_` holds the range minus one; `value_`
// the loaded bits not yet consumed; `bits_` how many of them lie below the decision point (the
// next bytes are loaded when it turns negative). Past the partition's end one zero byte is
// supplied; needing a byte after that throws, so a damaged stream cannot run on.
class VP8BitReader {
  public:
    VP8BitReader() = default;
    // The reader views the input's bytes from its cursor to its end.
    explicit VP8BitReader(const InputBuffer& input);
    explicit VP8BitReader(std::span<const uint8_t> bytes);

    // One bit whose probability of being 0 is prob / 256. The decision is taken without a
    // branch (it is as unpredictable as the data), and the range renormalised by counting its
    // leading zeros.
    int getBit(int prob) {
        if (bits_ < 0) loadNewBytes();
        const uint32_t split = (range_ * static_cast<uint32_t>(prob)) >> 8;
        return decide(split);
    }

    // `v` or -v by one bit at probability one half.
    int getSigned(int v) {
        if (bits_ < 0) loadNewBytes();
        const int bit = decide(range_ >> 1);
        return (v ^ -bit) + bit;
    }

    // `bits` bits at probability one half, most significant first.
    uint32_t getValue(int bits);
    uint32_t get() { return getValue(1); }
    // getValue(bits), negated when the following bit is 1.
    int32_t getSignedValue(int bits);

    // True once the zero byte after the end has been supplied.
    bool eof() const { return eof_; }

  private:
    // The bit at `split`, the range (kept minus one) after it brought back to 127 or more, and
    // as many bits of the value used up as the range was doubled.
    [[gnu::always_inline]] int decide(uint32_t split) {
        const int pos = bits_;
        const uint32_t value = static_cast<uint32_t>(value_ >> pos);
        const int bit = value > split ? 1 : 0;
        const uint32_t low = split + 1;
        // The range plus one after the decision: 1 to 255.
        const uint32_t size = bit ? range_ - split : low;
        value_ -= static_cast<uint64_t>(low & (0u - static_cast<uint32_t>(bit))) << pos;
        const int shift = __builtin_clz(size) - 24;
        range_ = (size << shift) - 1;
        bits_ = pos - shift;
        return bit;
    }

    // Everything inline (the end of the data is a rare branch, the overrun a call that does
    // not return), so that a reader copied into a function's locals stays in registers.
    void loadNewBytes() {
        // Seven bytes at once while a whole 8-byte word is inside the data.
        if (end_ - pos_ >= 8) [[likely]] {
            uint64_t word;
            std::memcpy(&word, pos_, 8);
            word = __builtin_bswap64(word) >> 8;
            value_ = (value_ << 56) | word;
            pos_ += 7;
            bits_ += 56;
        } else if (pos_ < end_) {
            value_ = (value_ << 8) | *pos_++;
            bits_ += 8;
        } else if (!eof_) {
            value_ <<= 8;
            bits_ += 8;
            eof_ = true;
        } else {
            throwPastEnd();
        }
    }
    [[noreturn]] static void throwPastEnd();

    const uint8_t* pos_ = nullptr;
    const uint8_t* end_ = nullptr;
    uint64_t value_ = 0;
    uint32_t range_ = 254;
    int bits_ = -8;
    bool eof_ = false;
};

}  // namespace codec
