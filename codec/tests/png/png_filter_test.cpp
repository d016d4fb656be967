#include "formats/png/png_filter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "support/kernel_sets.h"

namespace codec {
namespace {

class PngFilterKernelSets : public test::KernelSetTest<PngFilterKernels> {};

// Every set's kernel must give exactly what the plain byte-by-byte rules give, for every filter,
// pixel size, row length (including rows shorter than a pixel) and a missing row above.
TEST_P(PngFilterKernelSets, MatchThePlainRules) {
    std::mt19937 rng(8);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int type = 0; type <= 4; ++type) {
        for (int bpp : {1, 2, 3, 4, 5, 6, 8}) {
            // One and two whole pixels too: the kernels' first and last pixels meet.
            for (size_t length : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{6},
                                  size_t{7}, size_t{8}, size_t{24}, size_t{96}, size_t{1001}}) {
                for (bool withPrevious : {false, true}) {
                    std::vector<uint8_t> previous(length), row(length);
                    for (auto& b : previous) b = static_cast<uint8_t>(byte(rng));
                    for (auto& b : row) b = static_cast<uint8_t>(byte(rng));
                    std::vector<uint8_t> fast = row, plain = row;
                    const uint8_t* prev = withPrevious ? previous.data() : nullptr;
                    GetParam().kernels.unfilter(static_cast<PngFilterType>(type), fast.data(), prev,
                                                length, bpp);
                    unfilterRowPlain(static_cast<PngFilterType>(type), plain.data(), prev, length,
                                     bpp);
                    ASSERT_EQ(fast, plain) << "type " << type << " bpp " << bpp << " length "
                                           << length << " previous " << withPrevious;
                }
            }
        }
    }
}

// Paeth on rows built so that the pixels meet every left, above and upper-left triple of values
// around the ties and the ends of the range, through rows of 3 and 4 bytes per pixel.
TEST_P(PngFilterKernelSets, PaethMatchesThePlainRulesOnTies) {
    const uint8_t values[] = {0, 1, 2, 3, 5, 8, 64, 126, 127, 128, 129, 130, 192, 253, 254, 255};
    for (int bpp : {3, 4}) {
        // Pixel pairs: the first sets the left (unfiltered) and upper-left values, the second
        // takes its predictor from them and the value above; each channel holds its own triple.
        std::vector<uint8_t> wanted, previous;
        int channel = 0;
        for (const uint8_t a : values) {
            for (const uint8_t b : values) {
                for (const uint8_t c : values) {
                    if (channel == 0) {
                        wanted.resize(wanted.size() + 2 * bpp);
                        previous.resize(previous.size() + 2 * bpp);
                    }
                    const size_t at = wanted.size() - 2 * bpp + channel;
                    wanted[at] = a;
                    previous[at] = c;
                    wanted[at + bpp] = static_cast<uint8_t>(a + b + c);
                    previous[at + bpp] = b;
                    channel = (channel + 1) % bpp;
                }
            }
        }
        // The filtered row: each byte less its predictor, as an encoder writes it.
        const auto paeth = [](int a, int b, int c) {
            const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
            return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
        };
        std::vector<uint8_t> filtered(wanted.size());
        for (size_t i = 0; i < wanted.size(); ++i) {
            const size_t back = static_cast<size_t>(bpp);
            const int predictor =
                i < back ? previous[i] : paeth(wanted[i - back], previous[i], previous[i - back]);
            filtered[i] = static_cast<uint8_t>(wanted[i] - predictor);
        }
        std::vector<uint8_t> fast = filtered, plain = filtered;
        GetParam().kernels.unfilter(PngFilterType::paeth, fast.data(), previous.data(), fast.size(),
                                    bpp);
        unfilterRowPlain(PngFilterType::paeth, plain.data(), previous.data(), plain.size(), bpp);
        ASSERT_EQ(plain, wanted) << "bpp " << bpp;
        ASSERT_EQ(fast, plain) << "bpp " << bpp;
    }
}

INSTANTIATE_TEST_SUITE_P(, PngFilterKernelSets, ::testing::ValuesIn(pngFilterKernelSets().built()),
                         test::KernelSetName());

// Paeth's ties go to the left neighbour, then to the one above.
TEST(PngFilter, PaethPredictorAndTies) {
    struct Case {
        uint8_t left, above, upperLeft, expected;
    };
    const Case cases[] = {
        {10, 10, 10, 10},    // all equal
        {10, 20, 10, 20},    // above nearest
        {20, 10, 10, 20},    // left nearest
        {80, 110, 100, 80},  // left and upper left tie: left
        {110, 80, 100, 80},  // above and upper left tie: above
        {50, 60, 255, 50},
    };
    for (const Case& c : cases) {
        // Byte 0 unfilters to `left` (its predictor is the byte above); byte 1, filtered as 0,
        // then becomes the predictor itself.
        const uint8_t previous[2] = {c.upperLeft, c.above};
        for (auto kernel : {&unfilterRow, &unfilterRowPlain}) {
            uint8_t row[2] = {static_cast<uint8_t>(c.left - c.upperLeft), 0};
            kernel(PngFilterType::paeth, row, previous, 2, 1);
            EXPECT_EQ(row[0], c.left);
            EXPECT_EQ(row[1], c.expected)
                << int(c.left) << " " << int(c.above) << " " << int(c.upperLeft);
        }
    }
}

}  // namespace
}  // namespace codec
