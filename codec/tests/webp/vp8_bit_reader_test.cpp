// The boolean decoder, which loads several bytes at once, against the decoder written the plain
// way (one byte per load, the range kept minus one), on random data and probabilities: the same
// bits, and the same point at which a partition runs out (the one zero byte after the end is
// allowed, the next load fails).
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "formats/webp/vp8_bit_reader.h"

namespace codec {
namespace {

class PlainBoolDecoder {
  public:
    explicit PlainBoolDecoder(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    int getBit(int prob) {
        const uint32_t split = (range_ * static_cast<uint32_t>(prob)) >> 8;
        if (bits_ < 0) load();
        const uint64_t v = value_ >> bits_;
        int bit;
        if (v > split) {
            range_ -= split + 1;
            value_ -= static_cast<uint64_t>(split + 1) << bits_;
            bit = 1;
        } else {
            range_ = split;
            bit = 0;
        }
        while (range_ < 127) {
            range_ = 2 * range_ + 1;
            --bits_;
        }
        return bit;
    }

  private:
    void load() {
        if (at_ < bytes_.size()) {
            value_ = (value_ << 8) | bytes_[at_++];
        } else if (!eof_) {
            value_ <<= 8;
            eof_ = true;
        } else {
            throw std::out_of_range("past the end");
        }
        bits_ += 8;
    }

    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
    uint64_t value_ = 0;
    uint32_t range_ = 254;
    int bits_ = -8;
    bool eof_ = false;
};

TEST(VP8BitReader, MatchesPlainDecoderUpToTheEnd) {
    std::mt19937 rng(7);
    for (size_t length : {0, 1, 2, 7, 8, 9, 15, 16, 100, 1000}) {
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<uint8_t> bytes(length);
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
            VP8BitReader ours(bytes);
            PlainBoolDecoder plain(bytes);
            // Skewed probabilities, and the sign bit, as the token reader uses them.
            for (int i = 0;; ++i) {
                const int prob = static_cast<int>(rng() % 256);
                const bool sign = rng() % 4 == 0;
                int expected;
                try {
                    expected = plain.getBit(sign ? 128 : prob);
                } catch (const std::out_of_range&) {
                    EXPECT_THROW(sign ? ours.getSigned(1) : ours.getBit(prob), std::out_of_range)
                        << "length " << length << " bit " << i;
                    break;
                }
                const int got = sign ? (ours.getSigned(1) < 0 ? 1 : 0) : ours.getBit(prob);
                ASSERT_EQ(got, expected) << "length " << length << " bit " << i;
            }
        }
    }
}

TEST(VP8BitReader, ValuesMostSignificantFirst) {
    // 0x00 bytes decode to zeros at probability one half; the signed forms read the sign last.
    const std::vector<uint8_t> zeros(16, 0);
    VP8BitReader r(zeros);
    EXPECT_EQ(r.getValue(7), 0u);
    EXPECT_EQ(r.getSignedValue(4), 0);
    EXPECT_FALSE(r.eof());
    // 0xff bytes decode to ones: getSignedValue(4) is -15.
    const std::vector<uint8_t> ones(16, 0xff);
    VP8BitReader s(ones);
    EXPECT_EQ(s.getValue(3), 7u);
    EXPECT_EQ(s.getSignedValue(4), -15);
}

}  // namespace
}  // namespace codec
