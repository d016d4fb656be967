#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "util/bit_reader.h"

namespace codec {
namespace {

// Bit k of the stream, straight from the bytes; 0 past the end.
uint32_t lsbBit(const std::vector<uint8_t>& d, uint64_t k) {
    return k / 8 < d.size() ? (d[k / 8] >> (k % 8)) & 1u : 0u;
}
uint32_t msbBit(const std::vector<uint8_t>& d, uint64_t k) {
    return k / 8 < d.size() ? (d[k / 8] >> (7 - k % 8)) & 1u : 0u;
}

// `expectedBits` are the stream's bits as a most-significant-first reader sees them.
template <typename Reader>
void checkAgainstBits(const std::vector<uint8_t>& data, bool msb, uint32_t seed,
                      const std::vector<uint8_t>* expectedBits = nullptr) {
    std::mt19937 rng(seed);
    Reader reader(data);
    const std::vector<uint8_t>& bits = expectedBits ? *expectedBits : data;
    const uint64_t totalBits = data.size() * 8;
    uint64_t pos = 0;
    // Reads of random widths, past the end by a few words.
    while (pos < totalBits + 80) {
        const int n = static_cast<int>(rng() % 33);
        uint32_t expected = 0;
        for (int i = 0; i < n; ++i) {
            if (msb) {
                expected = (expected << 1) | msbBit(bits, pos + i);
            } else {
                expected |= lsbBit(bits, pos + i) << i;
            }
        }
        ASSERT_EQ(reader.read(n), expected) << "size " << data.size() << " at bit " << pos;
        pos += n;
        ASSERT_EQ(reader.eos(), pos > totalBits) << "size " << data.size() << " at bit " << pos;
        if (pos <= totalBits) {
            ASSERT_EQ(reader.bitPosition(), pos);
        }
    }
}

TEST(BitReader, EveryWidthAtEveryLengthMatchesTheBytes) {
    std::mt19937 rng(7);
    // Sizes around the 8-byte load cover the switch to byte-wise loads near the end.
    for (size_t size = 0; size <= 24; ++size) {
        std::vector<uint8_t> data(size);
        for (auto& b : data) b = static_cast<uint8_t>(rng());
        // Least-significant-first bytes read as the same bytes reversed, most significant first.
        std::vector<uint8_t> reversed(data);
        for (auto& b : reversed) {
            uint8_t r = 0;
            for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | ((b >> i) & 1) << (7 - i));
            b = r;
        }
        for (uint32_t seed = 0; seed < 8; ++seed) {
            checkAgainstBits<LsbBitReader>(data, false, seed);
            checkAgainstBits<MsbBitReader>(data, true, seed);
            checkAgainstBits<BitReader<BitOrder::msbFirst, BitOrder::lsbFirst>>(data, true, seed,
                                                                                &reversed);
        }
    }
}

TEST(BitReader, PeekDoesNotConsumeAndAlignDropsThePartialByte) {
    const std::vector<uint8_t> data = {0xA5, 0x3C, 0xFF};
    LsbBitReader lsb(data);
    EXPECT_EQ(lsb.peek(4), 0x5u);
    EXPECT_EQ(lsb.peek(4), 0x5u);
    lsb.skip(3);
    lsb.alignToByte();
    EXPECT_EQ(lsb.read(8), 0x3Cu);
    MsbBitReader msb(data);
    EXPECT_EQ(msb.peek(4), 0xAu);
    msb.skip(1);
    msb.alignToByte();
    EXPECT_EQ(msb.read(8), 0x3Cu);
    EXPECT_EQ(msb.read(8), 0xFFu);
    EXPECT_FALSE(msb.eos());
    EXPECT_EQ(msb.read(1), 0u);
    EXPECT_TRUE(msb.eos());
}

}  // namespace
}  // namespace codec
