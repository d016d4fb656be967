/*
 * Tests the byte-level routines under the transforms on plain vectors, without building images. An
 * OrientedSource describes stored bytes by size, stride, bytes per pixel and orientation, and
 * presents them with their upright width and height; the copying, averaging and nearest-pixel
 * routines read through it. Results are held to storedPosition, to small hand-worked arrays, or to
 * the same routine run on pixels that were turned first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "transform/flip.h"
#include "transform/orient_bytes.h"
#include "transform/oriented_source.h"
#include "transform/resize_bytes.h"
#include "transform/transform_test_util.h"

namespace codec {
namespace {

std::vector<uint8_t> randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

TEST(OrientedCopy, EveryOrientationMatchesItsMeaning) {
    for (int bpp : {1, 2, 3, 4, 8, 5}) {
        for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {70, 131}, {129, 65}}) {
            const auto bytes = randomBytes(static_cast<size_t>(w) * h * bpp, w * 31 + h + bpp);
            // 0 and 9 lie outside the EXIF range of 1 to 8 and must read as stored, which is also
            // how storedPosition treats them.
            for (int o = 0; o <= 9; ++o) {
                OrientedSource src(bytes, w, h, w * bpp, bpp, o);
                const bool swap = o >= 5 && o <= 8;
                ASSERT_EQ(src.width, swap ? h : w);
                std::vector<uint8_t> out(bytes.size());
                copyOrientedBytes(src, out, src.width * bpp);
                for (int y = 0; y < src.height; ++y) {
                    for (int x = 0; x < src.width; ++x) {
                        auto [sx, sy] = test::storedPosition(o, x, y, w, h);
                        for (int c = 0; c < bpp; ++c) {
                            ASSERT_EQ(out[(y * src.width + x) * bpp + c],
                                      bytes[(sy * w + sx) * bpp + c])
                                << "o=" << o << " bpp=" << bpp << " at " << x << "," << y;
                        }
                    }
                }
            }
        }
    }
}

TEST(OrientedSource, RejectsPixelsOutsideTheBytes) {
    std::vector<uint8_t> bytes(12);
    // Two rows of 2 pixels at 3 bytes need 6 + 6 = 12 bytes. A span of 11 cuts into the last
    // pixel, and a stride of 5 is shorter than the 6 bytes of a row.
    EXPECT_NO_THROW(OrientedSource(bytes, 2, 2, 6, 3, 6));
    EXPECT_THROW(OrientedSource(std::span(bytes).first(11), 2, 2, 6, 3, 6), std::out_of_range);
    EXPECT_THROW(OrientedSource(bytes, 2, 2, 5, 3, 1), std::out_of_range);
}

TEST(AverageSpans, NeverEmptyAndInside) {
    // Ten source positions over seven outputs are about 1.43 each, so a span holds one or two, and
    // the last must stop at 10.
    const AverageSpans s = averageSpans(7, 10.0 / 7, 10);
    for (int k = 0; k < 7; ++k) {
        const int n = s.end[k] - s.start[k];
        EXPECT_TRUE(n == 1 || n == 2) << k;
    }
    EXPECT_EQ(s.end[6], 10);
    // Enlarging 2 to 5 gives a step of 0.4, less than one position, yet each span still holds one.
    // Output 4 begins at 1.6, cut to 1.
    const AverageSpans up = averageSpans(5, 2.0 / 5, 2);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(up.end[k] - up.start[k], 1);
    EXPECT_EQ(up.start[4], 1);
}

TEST(AverageBytes, ReciprocalRounding) {
    // 255 * 49 * (1 / 49) is just below 255 in double precision; 255 * 3 * (1 / 3) is not.
    std::vector<uint8_t> full(7 * 7, 255);
    uint8_t out = 0;
    averageBytes(OrientedSource(full, 7, 7, 7, 1, 1), 1, {&out, 1}, 1, 1, 1, 7, 7);
    EXPECT_EQ(out, 254);
    averageBytes(OrientedSource(full, 3, 1, 3, 1, 1), 1, {&out, 1}, 1, 1, 1, 3, 1);
    EXPECT_EQ(out, 255);
}

TEST(AverageBytes, ReadingThroughAnOrientationEqualsTurningFirst) {
    for (int ch : {1, 3, 4}) {
        const int w = 53, h = 37;
        const auto bytes = randomBytes(static_cast<size_t>(w) * h * ch, 7 + ch);
        for (int o = 1; o <= 8; ++o) {
            OrientedSource view(bytes, w, h, w * ch, ch, o);
            std::vector<uint8_t> upright(bytes.size());
            copyOrientedBytes(view, upright, view.width * ch);
            // The same pixels, turned first and then read as orientation 1. The view's width and
            // height are already the upright ones.
            OrientedSource plain(upright, view.width, view.height, view.width * ch, ch, 1);
            // The first size shrinks both axes, the second keeps them and the third enlarges them.
            for (auto [ow, oh] : {std::pair{10, 7}, {view.width, view.height}, {80, 90}}) {
                std::vector<uint8_t> a(static_cast<size_t>(ow) * oh * ch), b(a.size());
                const double xs = static_cast<double>(view.width) / ow;
                const double ys = static_cast<double>(view.height) / oh;
                averageBytes(view, ch, a, ow * ch, ow, oh, xs, ys);
                averageBytes(plain, ch, b, ow * ch, ow, oh, xs, ys);
                ASSERT_EQ(a, b) << "o=" << o << " ch=" << ch << " " << ow << "x" << oh;
            }
        }
    }
}

TEST(NearestBytes, TableAndCopy) {
    // A step of 10 / 4 = 2.5 gives 0, 2.5, 5 and 7.5, each cut down.
    EXPECT_EQ(nearestTable(10, 4), (std::vector<int>{0, 2, 5, 7}));
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6};  // 3 x 2, one byte per pixel
    std::vector<uint8_t> out(4);
    const std::vector<int> xs = {1, 0}, ys = {0, 2};
    nearestBytes(OrientedSource(bytes, 3, 2, 3, 1, 6), out, 2, xs, ys);
    // Upright (orientation 6) is 2 x 3: rows (4 1), (5 2), (6 3).
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 4, 3, 6}));
    // Read as stored, the source has columns 0 to 2 and rows 0 to 1, so column 3 is outside, and
    // so is row 2 of the reused ys.
    const std::vector<int> bad = {0, 3};
    EXPECT_THROW(nearestBytes(OrientedSource(bytes, 3, 2, 3, 1, 1), out, 2, bad, ys),
                 std::out_of_range);
}

TEST(ReversePixels, SwapsWholePixels) {
    std::vector<uint8_t> v = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // From byte 1, three pixels of three bytes trade places end for end: the leading 1 stays and
    // the bytes inside a pixel keep their order. Starting at byte 2, the nine bytes would end at
    // 11, past the 10 there are.
    reversePixels(v, 1, 3, 3);
    EXPECT_EQ(v, (std::vector<uint8_t>{1, 8, 9, 10, 5, 6, 7, 2, 3, 4}));
    EXPECT_THROW(reversePixels(v, 2, 3, 3), std::out_of_range);
    std::vector<uint8_t> rows = {1, 1, 2, 2, 3, 3};
    swapRowsBytes(rows, 2, 3);
    EXPECT_EQ(rows, (std::vector<uint8_t>{3, 3, 2, 2, 1, 1}));
}

}  // namespace
}  // namespace codec
