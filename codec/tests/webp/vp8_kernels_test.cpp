// The faster twins of the lossy decoder's kernels against their plain forms.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "formats/webp/vp8_upsample.h"
#include "formats/webp/vp8_upsample_sse2.h"

namespace codec {
namespace {

TEST(VP8Kernels, YuvRowSse2MatchesPlain) {
    // Every corner of the ranges the upsampler produces, then random rows of odd lengths.
    std::vector<uint8_t> y;
    std::vector<int16_t> u, v;
    for (int yy : {0, 1, 16, 128, 235, 254, 255}) {
        for (int uu : {0, 1, 16, 128, 240, 255}) {
            for (int vv : {0, 1, 16, 128, 240, 255}) {
                y.push_back(static_cast<uint8_t>(yy));
                u.push_back(static_cast<int16_t>(uu));
                v.push_back(static_cast<int16_t>(vv));
            }
        }
    }
    std::mt19937 rng(3);
    for (int i = 0; i < 1000; ++i) {
        y.push_back(static_cast<uint8_t>(rng()));
        u.push_back(static_cast<int16_t>(rng() % 256));
        v.push_back(static_cast<int16_t>(rng() % 256));
    }
    for (int len : {1, 7, 8, 9, 31, static_cast<int>(y.size())}) {
        std::vector<uint8_t> plain(4 * len), fast(4 * len);
        yuvRowToRgbaPlain(y.data(), u.data(), v.data(), plain.data(), len);
        yuvRowToRgbaSse2(y.data(), u.data(), v.data(), fast.data(), len);
        EXPECT_EQ(plain, fast) << len;
    }
}

TEST(VP8Kernels, ChunkedUpsamplerMatchesPlain) {
    std::mt19937 rng(5);
    for (int len = 1; len <= 150; ++len) {
        const int uvLen = (len + 1) / 2;
        std::vector<uint8_t> topY(len), bottomY(len), tu(uvLen), tv(uvLen), cu(uvLen), cv(uvLen);
        for (auto* b : {&topY, &bottomY, &tu, &tv, &cu, &cv}) {
            for (uint8_t& x : *b) x = static_cast<uint8_t>(rng());
        }
        for (bool bottom : {false, true}) {
            std::vector<uint8_t> plainTop(4 * len), plainBottom(4 * len);
            std::vector<uint8_t> fastTop(4 * len), fastBottom(4 * len);
            upsampleRowsPlain(topY.data(), bottom ? bottomY.data() : nullptr, tu.data(), tv.data(),
                              cu.data(), cv.data(), plainTop.data(),
                              bottom ? plainBottom.data() : nullptr, len);
            upsampleRows(topY.data(), bottom ? bottomY.data() : nullptr, tu.data(), tv.data(),
                         cu.data(), cv.data(), fastTop.data(), bottom ? fastBottom.data() : nullptr,
                         len, yuvRowToRgbaSse2);
            EXPECT_EQ(plainTop, fastTop) << len;
            EXPECT_EQ(plainBottom, fastBottom) << len;
        }
    }
}

}  // namespace
}  // namespace codec
