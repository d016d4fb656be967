#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "util/input_buffer.h"

namespace codec {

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

    // One bit whose probability of being 0 is prob / 256.
    int getBit(int prob) {
        uint32_t range = range_;
        if (bits_ < 0) loadNewBytes();
        const int pos = bits_;
        const uint32_t split = (range * static_cast<uint32_t>(prob)) >> 8;
        const uint32_t value = static_cast<uint32_t>(value_ >> pos);
        int bit;
        if (value > split) {
            range -= split + 1;
            value_ -= static_cast<uint64_t>(split + 1) << pos;
            bit = 1;
        } else {
            range = split;
            bit = 0;
        }
        if (range <= 126) {
            bits_ -= kShift[range];
            range = kNewRange[range];
        }
        range_ = range;
        return bit;
    }

    // `v` or -v by one bit at probability one half.
    int getSigned(int v) {
        if (bits_ < 0) loadNewBytes();
        const int pos = bits_;
        const uint32_t split = range_ >> 1;
        const uint32_t value = static_cast<uint32_t>(value_ >> pos);
        if (value > split) {
            range_ -= split + 1;
            value_ -= static_cast<uint64_t>(split + 1) << pos;
            v = -v;
        } else {
            range_ = split;
        }
        bits_ -= kShift[range_];
        range_ = kNewRange[range_];
        return v;
    }

    // `bits` bits at probability one half, most significant first.
    uint32_t getValue(int bits);
    uint32_t get() { return getValue(1); }
    // getValue(bits), negated when the following bit is 1.
    int32_t getSignedValue(int bits);

    // True once the zero byte after the end has been supplied.
    bool eof() const { return eof_; }

  private:
    // Normalisation for a range below 127: the shift that brings range + 1 to 128 or more, and
    // the range after it.
    static constexpr std::array<uint8_t, 128> kShift = [] {
        std::array<uint8_t, 128> t{};
        for (int r = 0; r < 128; ++r) {
            int s = 0;
            while (((r + 1) << s) < 128) ++s;
            t[r] = static_cast<uint8_t>(s);
        }
        return t;
    }();
    static constexpr std::array<uint8_t, 128> kNewRange = [] {
        std::array<uint8_t, 128> t{};
        for (int r = 0; r < 128; ++r) t[r] = static_cast<uint8_t>(((r + 1) << kShift[r]) - 1);
        return t;
    }();

    void loadNewBytes() {
        // Seven bytes at once while a whole 8-byte word is inside the data.
        if (end_ - pos_ >= 8) {
            uint64_t word;
            std::memcpy(&word, pos_, 8);
            word = __builtin_bswap64(word) >> 8;
            value_ = (value_ << 56) | word;
            pos_ += 7;
            bits_ += 56;
        } else {
            loadFinalBytes();
        }
    }
    void loadFinalBytes();

    const uint8_t* pos_ = nullptr;
    const uint8_t* end_ = nullptr;
    uint64_t value_ = 0;
    uint32_t range_ = 254;
    int bits_ = -8;
    bool eof_ = false;
};

}  // namespace codec
