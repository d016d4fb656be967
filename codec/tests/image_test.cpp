/*
 * Checks a new image's defaults, an empty and a negative size, and that a pixel written through
 * the data object is seen in the raw row bytes and through pixel cursors.
 */
#include "image/image.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "exif/exif_data.h"

namespace codec {
namespace {

TEST(Image, DefaultsOfANewImage) {
    Image image(2, 3);
    EXPECT_EQ(image.width(), 2);
    EXPECT_EQ(image.height(), 3);
    EXPECT_EQ(image.format(), Format::uint8);
    EXPECT_EQ(image.numChannels(), 3);
    // 2 × 3 pixels of 3 one-byte channels make 18 bytes.
    EXPECT_EQ(image.toUint8List().size(), 18u);
    for (uint8_t b : image.toUint8List()) EXPECT_EQ(b, 0);
    EXPECT_FALSE(image.hasAlpha());
    EXPECT_FALSE(image.hasPalette());
    EXPECT_EQ(image.toString(), "Image(2, 3, uint8, 3)");
    EXPECT_EQ(image.frameType(), FrameType::sequence);
    EXPECT_EQ(image.loopCount(), 0);
    EXPECT_EQ(image.frameDuration(), 0);
    EXPECT_EQ(image.frameIndex(), 0);
    EXPECT_EQ(image.numFrames(), 1);
    // A single image is its own frame 0, so code that walks the frames needs no special case.
    EXPECT_EQ(&image.frame(0), &image);
    EXPECT_EQ(image.rowStride(), 6u);
}

TEST(Image, EmptyImageIsValid) {
    Image image(0, 0);
    EXPECT_EQ(image.width(), 0);
    EXPECT_EQ(image.numFrames(), 1);
    int count = 0;
    for (Pixel& p : image) {
        (void)p;
        ++count;
    }
    EXPECT_EQ(count, 0);
}

TEST(Image, NegativeSizeFails) {
    try {
        Image image(-1, 5);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid image dimensions -1x5");
    }
}

TEST(Image, PixelsThroughBytesAndCursors) {
    Image image(3, 2, {.numChannels = 4});
    image.data()->setPixelRgba(1, 1, 10, 20, 30, 40);
    const uint8_t* row = image.data()->row(1);
    // Four one-byte channels put pixel x = 1 at bytes 4 to 7 of the row.
    EXPECT_EQ(row[4], 10);
    EXPECT_EQ(row[7], 40);
    Pixel p = image.getPixel(1, 1);
    EXPECT_EQ(p.r(), 10);
    EXPECT_EQ(p.a(), 40);
    image.setPixel(0, 0, ColorRgb8(1, 2, 3));
    // The colour brings no alpha of its own; the fourth channel then reads 255.
    EXPECT_EQ(image.getPixel(0, 0), ColorRgba8(1, 2, 3, 255));
}

}  // namespace
}  // namespace codec
