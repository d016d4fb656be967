// The faster twins of the lossless decoder's kernels against their plain forms.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "formats/webp/vp8l_rgba.h"

namespace codec {
namespace {

TEST(VP8LKernels, EveryTableConvertsRowsAsPlain) {
    std::mt19937 rng(17);
    for (int count : {0, 1, 3, 4, 5, 8, 15, 16, 17, 1000}) {
        std::vector<uint32_t> argb(count);
        for (uint32_t& p : argb) p = static_cast<uint32_t>(rng());
        std::vector<uint8_t> plain(4 * count + 4, 0x5a);
        argbToRgbaPlain(argb.data(), plain.data(), count);
        for (const VP8LKernelSet& set : vp8lKernelSets()) {
            // The bytes past the row show a write beyond it.
            std::vector<uint8_t> out(4 * count + 4, 0x5a);
            set.kernels.argbToRgba(argb.data(), out.data(), count);
            EXPECT_EQ(plain, out) << set.name << " " << count;
        }
    }
}

}  // namespace
}  // namespace codec
