// The faster twins of the lossless decoder's kernels against their plain forms.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "formats/webp/vp8l_rgba.h"
#include "support/kernel_sets.h"

namespace codec {
namespace {

class VP8LKernelSets : public test::KernelSetTest<VP8LKernels> {};

TEST_P(VP8LKernelSets, ConvertRowsAsPlain) {
    std::mt19937 rng(17);
    for (int count : {0, 1, 3, 4, 5, 8, 15, 16, 17, 1000}) {
        std::vector<uint32_t> argb(count);
        for (uint32_t& p : argb) p = static_cast<uint32_t>(rng());
        std::vector<uint8_t> plain(4 * count + 4, 0x5a);
        argbToRgbaPlain(argb.data(), plain.data(), count);
        // The bytes past the row show a write beyond it.
        std::vector<uint8_t> out(4 * count + 4, 0x5a);
        GetParam().kernels.argbToRgba(argb.data(), out.data(), count);
        EXPECT_EQ(plain, out) << count;
    }
}

// Every mode over runs that start at the row's second pixel or inside it and end before or at
// the row's end, where the row above reads on into the row's first pixel.
TEST_P(VP8LKernelSets, UndoThePredictorsAsPlain) {
    const KernelSet<VP8LKernels>& set = GetParam();
    std::mt19937 rng(23);
    constexpr int width = 41;
    for (int mode = 0; mode < 16; ++mode) {
        for (const auto& [x, xEnd] : {std::pair{1, width}, std::pair{1, 5}, std::pair{3, 4},
                                      std::pair{7, 7}, std::pair{9, 30}, std::pair{33, width}}) {
            std::vector<uint32_t> rows(2 * width);
            for (uint32_t& p : rows) p = static_cast<uint32_t>(rng());
            // Channels near 0 and 255 test the clamping and the rounding of negative halves.
            for (int i = 0; i < width; i += 5) rows[i] = 0xFF00FF00u ^ rows[i] >> 28;
            std::vector<uint32_t> plain = rows;
            vp8lPredictorAddPlain[mode](plain.data() + width, plain.data(), x, xEnd);
            std::vector<uint32_t> out = rows;
            set.kernels.predictorAdd[mode](out.data() + width, out.data(), x, xEnd);
            EXPECT_EQ(plain, out) << set.name << " mode " << mode << " " << x << "-" << xEnd;
        }
    }
}

TEST_P(VP8LKernelSets, UndoTheColourTransformsAsPlain) {
    const KernelSet<VP8LKernels>& set = GetParam();
    std::mt19937 rng(29);
    const uint32_t multipliers[] = {0,
                                    0x00808080u,
                                    0x007F7F7Fu,
                                    0x00807F01u,
                                    static_cast<uint32_t>(rng()),
                                    static_cast<uint32_t>(rng())};
    for (int count : {0, 1, 3, 4, 5, 8, 17, 100}) {
        std::vector<uint32_t> pixels(count);
        for (uint32_t& p : pixels) p = static_cast<uint32_t>(rng());
        std::vector<uint32_t> plainGreen = pixels;
        addGreenToBlueAndRedPlain(plainGreen.data(), count);
        std::vector<uint32_t> out = pixels;
        set.kernels.addGreenToBlueAndRed(out.data(), count);
        EXPECT_EQ(plainGreen, out) << set.name << " add green " << count;
        for (const uint32_t m : multipliers) {
            std::vector<uint32_t> plain = pixels;
            colorTransformInversePlain(m, plain.data(), count);
            out = pixels;
            set.kernels.colorTransformInverse(m, out.data(), count);
            EXPECT_EQ(plain, out) << set.name << " colour " << std::hex << m << " " << count;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, VP8LKernelSets, ::testing::ValuesIn(vp8lKernelSets().built()),
                         test::KernelSetName());

}  // namespace
}  // namespace codec
