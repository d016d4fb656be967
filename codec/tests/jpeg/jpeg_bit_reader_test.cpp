// The scan bit reader against the refill rule written out a byte at a time: whatever bytes it
// takes at once, every value, every count of held bits and every position must be the rule's,
// on streams dense in 0xFF bytes, stuffed zeros, markers and ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "formats/jpeg/jpeg_bit_reader.h"

namespace codec {
namespace {

// The rule: a refill takes bytes until more than 24 bits are held, drops a stuffed 0 and stops
// at a marker or the end.
struct RuleReader {
    const std::vector<uint8_t>& data;
    int64_t pos = 0;
    uint64_t bits = 0;
    int count = 0;
    bool stopped = false;

    void fill() {
        while (count <= 24 && !stopped) {
            const auto end = static_cast<int64_t>(data.size());
            if (pos >= end) {
                stopped = true;
                return;
            }
            const uint8_t b = data[static_cast<size_t>(pos)];
            if (b == 0xFF) {
                if (end - pos < 2 || data[static_cast<size_t>(pos) + 1] != 0) {
                    stopped = true;
                    return;
                }
                pos += 2;
            } else {
                pos += 1;
            }
            bits = (bits << 8) | b;
            count += 8;
        }
    }

    int64_t receive(int n) {
        if (count < n) {
            fill();
            if (count < n) {
                count = 0;
                return -1;
            }
        }
        count -= n;
        return static_cast<int64_t>((bits >> count) & ((uint64_t{1} << n) - 1));
    }
};

// Bytes of which one in `ffOdds` is 0xFF, mostly stuffed; sometimes a marker.
std::vector<uint8_t> ffDenseBytes(std::mt19937& rng, size_t most) {
    const int ffOdds = 2 + static_cast<int>(rng() % 40);
    std::vector<uint8_t> data(1 + rng() % most);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(rng());
        if (rng() % static_cast<unsigned>(ffOdds) == 0) {
            data[i] = 0xFF;
            if (i + 1 < data.size()) {
                const unsigned kind = rng() % 10;
                data[i + 1] = kind < 8 ? 0 : kind == 8 ? 0xD0 : 0xFF;
                ++i;
            }
        }
    }
    return data;
}

TEST(JpegBitReader, TakesTheRulesBytesWhateverItLoadsAtOnce) {
    std::mt19937 rng(26);
    for (int round = 0; round < 3000; ++round) {
        const std::vector<uint8_t> data = ffDenseBytes(rng, 60);
        RuleReader rule{data};
        JpegBitReader reader{.data = data.data(), .end = static_cast<int64_t>(data.size())};
        for (int step = 0; step < 40; ++step) {
            const int n = 1 + static_cast<int>(rng() % 16);
            const int64_t expected = rule.receive(n);
            ASSERT_EQ(reader.receive(n), expected) << "round " << round << " step " << step;
            ASSERT_EQ(reader.count, rule.count) << "round " << round << " step " << step;
            ASSERT_EQ(reader.pos, rule.pos) << "round " << round << " step " << step;
            ASSERT_EQ(reader.stopped, rule.stopped) << "round " << round << " step " << step;
        }
    }
}

// The wide refills hold more bits, so only the values, the end of the data and, once every
// byte before the stop is held, the position are the rule's.
TEST(JpegBitReader, WideRefillsGiveTheRulesValues) {
    std::mt19937 rng(39);
    for (int round = 0; round < 3000; ++round) {
        const std::vector<uint8_t> data = ffDenseBytes(rng, 90);
        RuleReader rule{data};
        JpegBitReader reader{.data = data.data(), .end = static_cast<int64_t>(data.size())};
        for (int step = 0; step < 60; ++step) {
            const int n = 1 + static_cast<int>(rng() % 16);
            const int64_t expected = rule.receive(n);
            ASSERT_EQ(reader.receive<true>(n), expected) << "round " << round << " step " << step;
            if (reader.count < 8 && reader.heldToStop()) {
                ASSERT_EQ(reader.pos, rule.pos) << "round " << round << " step " << step;
            }
        }
    }
}

}  // namespace
}  // namespace codec
