#include "formats/png/png_filter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/kernel_sets.h"

namespace codec {
namespace {

class PngFilterKernelSets : public ::testing::TestWithParam<KernelSet<PngFilterKernels>> {};

// Every set's kernel must give exactly what the plain byte-by-byte rules give, for every filter,
// pixel size, row length (including rows shorter than a pixel) and a missing row above.
TEST_P(PngFilterKernelSets, MatchThePlainRules) {
    std::mt19937 rng(8);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int type = 0; type <= 4; ++type) {
        for (int bpp : {1, 2, 3, 4, 5, 6, 8}) {
            for (size_t length : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{24},
                                  size_t{96}, size_t{1001}}) {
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

INSTANTIATE_TEST_SUITE_P(, PngFilterKernelSets, ::testing::ValuesIn(pngFilterKernelSets().all()),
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
