/*
 * Checks copyRotate at quarter and half turns against hand-written bytes and a per-pixel
 * reference, and at other angles by output size and a few sampled pixels. The reference names
 * turns by EXIF orientation, so 90 degrees is held to orientation 6, 180 to 3 and 270 to 8. Images
 * with several frames are checked frame by frame, because the output size of a frame follows from
 * its own width and height.
 */
#include "transform/copy_rotate.h"

#include <gtest/gtest.h>

#include "transform/flip.h"
#include "transform/transform_test_util.h"

namespace codec {
namespace {

using test::bytesOf;
using test::kFormatCases;
using test::randomImage;
using test::referenceOriented;
using test::samePixels;

// 3 x 2 grey image: 1 2 3 / 4 5 6.
Image small() {
    Image image(3, 2, {.numChannels = 1});
    // With one 8-bit channel a pixel is one byte, so index i is pixel (i % 3, i / 3) and can be
    // written straight into the storage.
    for (int i = 0; i < 6; ++i) image.toUint8List()[i] = static_cast<uint8_t>(i + 1);
    return image;
}

TEST(CopyRotate, QuarterAndHalfTurnsOfASmallImage) {
    const Image image = small();
    const Image cw = copyRotate(image, 90);
    EXPECT_EQ(cw.width(), 2);
    EXPECT_EQ(cw.height(), 3);
    // Positive angles turn clockwise: the left column read from the bottom up, 4 then 1, becomes
    // the top row.
    EXPECT_EQ(bytesOf(cw), (std::vector<uint8_t>{4, 1, 5, 2, 6, 3}));
    const Image ccw = copyRotate(image, -90);
    EXPECT_EQ(bytesOf(ccw), (std::vector<uint8_t>{3, 6, 2, 5, 1, 4}));
    EXPECT_TRUE(samePixels(ccw, copyRotate(image, 270)));
    EXPECT_EQ(bytesOf(copyRotate(image, 180)), (std::vector<uint8_t>{6, 5, 4, 3, 2, 1}));
    EXPECT_TRUE(samePixels(copyRotate(image, 0), image));
    EXPECT_TRUE(samePixels(copyRotate(image, 360), image));
    // -450 is a full turn plus -90, so it must give the same bytes as -90.
    EXPECT_TRUE(samePixels(copyRotate(image, -450), ccw));
    EXPECT_EQ(bytesOf(image), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));  // source untouched
}

TEST(CopyRotate, AnyAngleSamplesAndFillsCornersWithTheBackground) {
    Image image(100, 100);
    image.clear(ColorRgb8(10, 20, 30));
    Image plain = copyRotate(image, 45);
    // 100 * cos 45 + 100 * sin 45 is 141.4, cut to 141.
    EXPECT_EQ(plain.width(), 141);
    EXPECT_EQ(plain.height(), 141);
    // No source pixel lies under the corner, and with no background colour set it reads 0.
    EXPECT_EQ(plain.getPixel(0, 0).r(), 0);
    EXPECT_EQ(plain.getPixel(70, 70).g(), 20);
    image.setBackgroundColor(ColorRgb8(200, 100, 50));
    Image filled = copyRotate(image, 45);
    EXPECT_EQ(filled.getPixel(0, 0).r(), 200);
    EXPECT_EQ(filled.getPixel(140, 140).b(), 50);
    EXPECT_EQ(filled.getPixel(70, 70).r(), 10);
}

// The byte paths (whole-byte formats) and the pixel paths (the rest) give what the pixel
// interface says each turn means.
TEST(CopyRotate, EveryFormatMatchesTheReference) {
    for (const auto& c : kFormatCases) {
        for (auto [w, h] : {std::pair{1, 1}, {5, 3}, {70, 67}}) {
            const Image image = randomImage(w, h, test::optionsOf(c), w * 100 + h);
            EXPECT_TRUE(samePixels(copyRotate(image, 90), referenceOriented(image, 6)))
                << test::nameOf(c) << " " << w << "x" << h;
            EXPECT_TRUE(samePixels(copyRotate(image, 180), referenceOriented(image, 3)))
                << test::nameOf(c);
            EXPECT_TRUE(samePixels(copyRotate(image, 270), referenceOriented(image, 8)))
                << test::nameOf(c);
        }
    }
}

// Each frame turns at its own size, so a later frame smaller or larger than the first is
// never read or written outside its pixels.
TEST(CopyRotate, FramesOfOtherSizesTurnAtTheirOwnSize) {
    for (const auto& c : {test::FormatCase{Format::uint8, 3, false}, {Format::uint4, 1, true}}) {
        Image image = randomImage(6, 4, test::optionsOf(c), 1);
        image.addFrame(randomImage(3, 2, test::optionsOf(c), 2));
        image.addFrame(randomImage(9, 7, test::optionsOf(c), 3));
        for (int angle : {90, 180, 270, 30}) {
            const Image turned = copyRotate(image, angle);
            ASSERT_EQ(turned.numFrames(), 3);
            for (int i = 0; i < 3; ++i) {
                const Image& frame = image.frame(i);
                if (angle == 30) {
                    // The width is cut, not rounded: the 3 x 2 frame gives 3 * 0.866 + 2 * 0.5 =
                    // 3.598, so 3. Only the width is checked at this angle.
                    EXPECT_EQ(turned.frame(i).width(),
                              static_cast<int>(std::abs(frame.width() * std::cos(M_PI / 6)) +
                                               std::abs(frame.height() * std::sin(M_PI / 6))));
                    continue;
                }
                const int o = angle == 90 ? 6 : angle == 180 ? 3 : 8;
                EXPECT_TRUE(samePixels(turned.frame(i), referenceOriented(frame, o)))
                    << test::nameOf(c) << " angle " << angle << " frame " << i;
            }
        }
    }
}

}  // namespace
}  // namespace codec
