/*
 * Tests filling a rectangle given by two corners that both belong to it. Most cases count the
 * painted pixels, which shows up a missing or an extra row or column at once.
 */
#include "draw/fill_rect.h"

#include <gtest/gtest.h>

#include "transform/transform_test_util.h"

namespace codec {
namespace {

using test::samePixels;

// Counts pixels whose red channel is 255; a new image starts without any.
int countRed(Image& image) {
    int n = 0;
    for (Pixel& p : *image.data()) n += p.r() == 255 ? 1 : 0;
    return n;
}

TEST(FillRect, CornersInAnyOrderAndClipping) {
    Image a(6, 4), b(6, 4);
    // Columns 1 to 3 and rows 1 to 2 make 3 * 2 = 6 pixels.
    fillRect(a, ColorRgb8(255, 0, 0), 1, 1, 3, 2);
    EXPECT_EQ(&fillRect(b, ColorRgb8(255, 0, 0), 3, 2, 1, 1), &b);
    EXPECT_TRUE(samePixels(a, b));
    EXPECT_EQ(countRed(a), 6);
    EXPECT_EQ(a.getPixel(1, 1).r(), 255);
    EXPECT_EQ(a.getPixel(4, 1).r(), 0);
    Image c(6, 4);
    // Two columns over all 4 rows give 8.
    fillRect(c, ColorRgb8(255, 0, 0), -5, -5, 1, 10);  // clipped to columns 0..1
    EXPECT_EQ(countRed(c), 8);
}

// A rectangle that misses the image fills nothing (clamping its corners into the image would
// paint an edge row or column).
TEST(FillRect, WhollyOutsideFillsNothing) {
    for (auto [x1, y1, x2, y2] :
         {std::tuple{-9, 0, -2, 3}, {6, 0, 9, 3}, {0, -5, 5, -1}, {0, 4, 5, 8}, {-3, -3, -1, -1}}) {
        Image image(6, 4);
        fillRect(image, ColorRgb8(255, 0, 0), x1, y1, x2, y2);
        EXPECT_EQ(countRed(image), 0) << x1 << "," << y1 << " " << x2 << "," << y2;
    }
    // An image without pixels must be accepted and left alone.
    Image none;
    fillRect(none, ColorRgb8(255, 0, 0), 0, 0, 1, 1);
}

TEST(FillRect, SubByteAndPaletteStorage) {
    Image bits(9, 2, {.format = Format::uint1, .numChannels = 1});
    // Columns 7 and 8 straddle a byte: the lowest bit of byte 0 and the highest of byte 1.
    fillRect(bits, ColorRgb8(1, 1, 1), 7, 0, 8, 1);
    EXPECT_EQ(bits.toUint8List()[0], 0x01);
    EXPECT_EQ(bits.toUint8List()[1], 0x80);
    Image indexed(3, 3, {.withPalette = true});
    // With a palette, the single value is stored as the index.
    fillRect(indexed, ColorUint8::fromList({5}), 0, 0, 2, 2);
    for (uint8_t v : indexed.toUint8List()) EXPECT_EQ(v, 5);
}

}  // namespace
}  // namespace codec
