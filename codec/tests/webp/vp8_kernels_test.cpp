// The faster twins of the lossy decoder's kernels against their plain forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "formats/webp/vp8_filter.h"
#include "formats/webp/vp8_upsample.h"
#include "formats/webp/vp8_upsample_sse2.h"
#include "support/kernel_sets.h"

namespace codec {
namespace {

TEST(VP8Kernels, YuvRowSse2MatchesPlain) {
    // Every corner of the ranges the upsampler produces, then random rows of odd lengths.
    std::vector<uint8_t> y;
    // Chroma is held in 16 bits because the row kernels take it that way, while luma stays in
    // bytes.
    std::vector<int16_t> u, v;
    // 7 x 6 x 6 values give 252 triples, all kept at the front of the arrays.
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
        // The remainder keeps chroma within 0 to 255; a bare cast to int16_t would let through any
        // 16-bit value.
        u.push_back(static_cast<int16_t>(rng() % 256));
        v.push_back(static_cast<int16_t>(rng() % 256));
    }
    // Lengths on both sides of a multiple of eight, then all 1252 samples. The short rows start at
    // the front too, so they see only triples with luma 0; the last length is the one that covers
    // every value.
    for (int len : {1, 7, 8, 9, 31, static_cast<int>(y.size())}) {
        std::vector<uint8_t> plain(4 * len), fast(4 * len);
        yuvRowToRgbaPlain(y.data(), u.data(), v.data(), plain.data(), len);
        yuvRowToRgbaSse2(y.data(), u.data(), v.data(), fast.data(), len);
        EXPECT_EQ(plain, fast) << len;
    }
}

TEST(VP8Kernels, ChunkedUpsamplersMatchPlain) {
    std::mt19937 rng(5);
    for (int len = 1; len <= 150; ++len) {
        // One chroma sample serves two luma samples, rounded up: a row of 5 needs 3.
        const int uvLen = (len + 1) / 2;
        std::vector<uint8_t> topY(len), bottomY(len), tu(uvLen), tv(uvLen), cu(uvLen), cv(uvLen);
        for (auto* b : {&topY, &bottomY, &tu, &tv, &cu, &cv}) {
            for (uint8_t& x : *b) x = static_cast<uint8_t>(rng());
        }
        // Without a bottom row both its input and its output are null, so the two bottom buffers
        // stay zero and compare equal.
        for (bool bottom : {false, true}) {
            std::vector<uint8_t> plainTop(4 * len), plainBottom(4 * len);
            upsampleRowsPlain(topY.data(), bottom ? bottomY.data() : nullptr, tu.data(), tv.data(),
                              cu.data(), cv.data(), plainTop.data(),
                              bottom ? plainBottom.data() : nullptr, len);
            // The chunked upsampler through every table's row and chroma kernels.
            for (const KernelSet<VP8Filter>& set : vp8KernelSets().all()) {
                // Fresh buffers for each table, so that pixels left by the previous one cannot
                // hide a missing write.
                std::vector<uint8_t> fastTop(4 * len), fastBottom(4 * len);
                set.kernels.upsample(topY.data(), bottom ? bottomY.data() : nullptr, tu.data(),
                                     tv.data(), cu.data(), cv.data(), fastTop.data(),
                                     bottom ? fastBottom.data() : nullptr, len);
                EXPECT_EQ(plainTop, fastTop) << set.name << " " << len;
                EXPECT_EQ(plainBottom, fastBottom) << set.name << " " << len;
            }
        }
    }
}

// Lines of samples as the filters meet them: smooth runs with steps of every size (so that the
// edge and interior limits pass and fail), and plain noise.
std::vector<uint8_t> filterInput(std::mt19937& rng, size_t size) {
    std::vector<uint8_t> b(size);
    // Kind 0 is noise; kinds 1, 2 and 3 are random walks with steps of up to 2, 8 and 64.
    const int kind = static_cast<int>(rng() % 4);
    int level = static_cast<int>(rng() % 256);
    for (uint8_t& x : b) {
        if (kind == 0) {
            x = static_cast<uint8_t>(rng());
            continue;
        }
        const int step = kind == 1 ? 2 : kind == 2 ? 8 : 64;
        // For step 2 the remainder is 0 to 4, giving a move of -2 to 2. The cast to int comes
        // before the subtraction, which would otherwise wrap around in unsigned arithmetic.
        level = std::clamp(level + static_cast<int>(rng() % (2 * step + 1)) - step, 0, 255);
        // About one sample in 64 jumps to an end of the range, and the walk goes on from there.
        if (rng() % 64 == 0) level = rng() % 2 ? 0 : 255;
        x = static_cast<uint8_t>(level);
    }
    return b;
}

// Every table against the plain one, kernel by kernel, on the same inputs.
class VP8KernelSets : public test::KernelSetTest<VP8Filter> {
  protected:
    const VP8Filter& plain() const { return vp8KernelSets().plain().kernels; }
    // The table under test, given by the suite's parameter.
    const VP8Filter& fast() const { return GetParam().kernels; }
};

TEST_P(VP8KernelSets, LoopFiltersMatchPlain) {
    // 32 lines of 48 samples; the edge at line 8, column 8 reaches 4 lines and columns back,
    // and the inner edges 15 forward.
    constexpr int kStride = 48;
    constexpr int kOffset = 8 * kStride + 8;
    using Simple = VP8Filter::SimpleFilter VP8Filter::*;
    using Luma = VP8Filter::LumaFilter VP8Filter::*;
    using Chroma = VP8Filter::ChromaFilter VP8Filter::*;
    // Pointers to members of the table, so that one index k picks the same kernel from the plain
    // table and from the tested one.
    const Simple simple[] = {&VP8Filter::simpleVFilter16, &VP8Filter::simpleHFilter16,
                             &VP8Filter::simpleVFilter16i, &VP8Filter::simpleHFilter16i};
    const Luma luma[] = {&VP8Filter::vFilter16, &VP8Filter::hFilter16, &VP8Filter::vFilter16i,
                         &VP8Filter::hFilter16i};
    const Chroma chroma[] = {&VP8Filter::vFilter8, &VP8Filter::hFilter8, &VP8Filter::vFilter8i,
                             &VP8Filter::hFilter8i};
    std::mt19937 rng(11);
    for (int trial = 0; trial < 4000; ++trial) {
        const std::vector<uint8_t> in = filterInput(rng, 32 * kStride);
        // A second plane, used only by the chroma filters, which change two planes in one call.
        const std::vector<uint8_t> inV = filterInput(rng, 32 * kStride);
        // The decoder's limits reach 193, 63 and 2; larger ones up to the kernels' bounds too.
        const int thresh = static_cast<int>(rng() % (trial % 2 ? 255 : 194));
        const int ithresh = static_cast<int>(rng() % (trial % 2 ? 256 : 64));
        const int hev = static_cast<int>(rng() % (trial % 2 ? 256 : 3));
        for (size_t k = 0; k < 4; ++k) {
            // The filters work in place, so each side gets its own copy. Comparing the whole
            // buffers also catches writes away from the edge being filtered.
            std::vector<uint8_t> a = in, b = in;
            (plain().*simple[k])(a.data() + kOffset, kStride, thresh);
            (fast().*simple[k])(b.data() + kOffset, kStride, thresh);
            ASSERT_EQ(a, b) << "simple filter " << k << " trial " << trial;

            // Starts again from the unfiltered input, since the simple filters have just changed
            // both copies.
            a = in, b = in;
            (plain().*luma[k])(a.data() + kOffset, kStride, thresh, ithresh, hev);
            (fast().*luma[k])(b.data() + kOffset, kStride, thresh, ithresh, hev);
            ASSERT_EQ(a, b) << "luma filter " << k << " trial " << trial;

            a = in, b = in;
            std::vector<uint8_t> av = inV, bv = inV;
            (plain().*chroma[k])(a.data() + kOffset, av.data() + kOffset, kStride, thresh, ithresh,
                                 hev);
            (fast().*chroma[k])(b.data() + kOffset, bv.data() + kOffset, kStride, thresh, ithresh,
                                hev);
            ASSERT_EQ(a, b) << "chroma filter " << k << " trial " << trial;
            ASSERT_EQ(av, bv) << "chroma filter " << k << " trial " << trial;
        }
    }
}

TEST_P(VP8KernelSets, TransformsMatchPlain) {
    // Coefficients of every size: those of real streams, those at the edge of 16-bit sums, and
    // any 16-bit value (damaged streams); predictions of any value.
    using Transform = VP8Filter::Transform VP8Filter::*;
    const Transform transforms[] = {&VP8Filter::transformOne, &VP8Filter::transformTwo,
                                    &VP8Filter::transformAC3, &VP8Filter::transformDC};
    // Half-widths of the coefficient ranges, taken in turn by trial number.
    const int ranges[] = {8, 100, 2047, 2049, 2100, 32768};
    std::mt19937 rng(13);
    for (int trial = 0; trial < 20000; ++trial) {
        const int range = ranges[trial % 6];
        int16_t coeffs[32];
        for (int16_t& c : coeffs) {
            // Range 8 gives -8 to 7, and 32768 gives -32768 to 32767, so the cast never changes a
            // value.
            c = static_cast<int16_t>(static_cast<int>(rng() % (2 * range)) - range);
        }
        // One coefficient at an extreme among ordinary ones. As 6 and 7 share no factor, this
        // meets each of the six ranges once in every 42 trials.
        if (trial % 7 == 0) coeffs[rng() % 32] = rng() % 2 ? -32768 : 32767;
        std::vector<uint8_t> in(4 * kVP8Bps);
        for (uint8_t& x : in) x = static_cast<uint8_t>(rng());
        for (size_t k = 0; k < 4; ++k) {
            // The output goes over the prediction, so both sides start from equal copies. The
            // coefficients are not copied: the comparison relies on the kernels leaving them as
            // they were.
            std::vector<uint8_t> a = in, b = in;
            (plain().*transforms[k])(coeffs, a.data());
            (fast().*transforms[k])(coeffs, b.data());
            // Stops at the first mismatch, as the other trials would mostly repeat the same
            // failure.
            ASSERT_EQ(a, b) << "transform " << k << " trial " << trial;
        }
    }
}

// Runs both parameterised tests once for each table in built(), with test names made by
// KernelSetName.
INSTANTIATE_TEST_SUITE_P(, VP8KernelSets, ::testing::ValuesIn(vp8KernelSets().built()),
                         test::KernelSetName());

}  // namespace
}  // namespace codec
