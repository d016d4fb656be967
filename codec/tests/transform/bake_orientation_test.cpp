/*
 * Checks that bakeOrientation turns the pixels as the orientation tag asks and keeps the metadata
 * consistent with the result. Random images are tagged, baked and compared with referenceOriented,
 * an independent statement of the expected pixels. The source image is reused between rounds, so
 * the tests also rely on baking leaving it unchanged. Values outside 1 to 8, images without Exif
 * data and further frames are covered too.
 */
#include "transform/bake_orientation.h"

#include <gtest/gtest.h>

#include "transform/transform_test_util.h"

namespace codec {
namespace {

using test::hasOrientationTag;
using test::randomImage;
using test::referenceOriented;
using test::samePixels;
using test::setOrientation;

TEST(BakeOrientation, EveryOrientationEveryFormat) {
    for (const auto& c : test::kFormatCases) {
        // Unequal sides make a missing swap of width and height visible.
        Image image = randomImage(7, 4, test::optionsOf(c), 5);
        const std::vector<uint8_t> thumbnail = {0xFF, 0xD8, 0xFF, 0xD9};
        image.exif().thumbnail = thumbnail;
        image.exif()["ifd1"].set(259, IfdValueShort(uint16_t{6}));
        for (int o = 1; o <= 8; ++o) {
            setOrientation(image, o);
            const Image baked = bakeOrientation(image);
            EXPECT_TRUE(samePixels(baked, referenceOriented(image, o)))
                << test::nameOf(c) << " orientation " << o;
            // Orientation 1 turns nothing, so the tag, thumbnail and ifd1 stay; 2 to 8 must lose
            // all three.
            EXPECT_EQ(hasOrientationTag(baked), o == 1);
            EXPECT_TRUE(hasOrientationTag(image));
            // The thumbnail shows the pixels as stored: it goes once they are turned.
            EXPECT_EQ(baked.exif().thumbnail.has_value(), o == 1) << "orientation " << o;
            EXPECT_EQ(baked.exif().containsKey("ifd1"), o == 1) << "orientation " << o;
            EXPECT_EQ(image.exif().thumbnail, thumbnail);
        }
    }
}

TEST(BakeOrientation, ValuesOutsideTheRangeDropTheTagOnly) {
    Image image = randomImage(40, 30, {}, 9);
    setOrientation(image, 6);
    // An unrelated entry in ifd0 shows that only the orientation tag is removed, not its
    // directory.
    image.exif()["ifd0"].set(271, IfdValueShort(uint16_t{7}));
    const Image turned = bakeOrientation(image);
    EXPECT_EQ(turned.width(), 30);
    EXPECT_EQ(turned.height(), 40);
    EXPECT_FALSE(hasOrientationTag(turned));
    EXPECT_TRUE(turned.exif().find("ifd0")->containsKey(271));
    image.exif().thumbnail = std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xD9};
    // The nearest values on either side of the valid range 1 to 8.
    for (int o : {0, 9}) {
        setOrientation(image, o);
        const Image same = bakeOrientation(image);
        EXPECT_TRUE(samePixels(same, image));
        EXPECT_FALSE(hasOrientationTag(same));
        EXPECT_TRUE(same.exif().thumbnail.has_value()) << "unturned pixels keep their thumbnail";
    }
    Image plain = randomImage(3, 2, {}, 1);
    EXPECT_TRUE(samePixels(bakeOrientation(plain), plain));
    // Baking an image without Exif data must not create any in the source.
    EXPECT_FALSE(plain.hasExif());
}

TEST(BakeOrientation, AllFrames) {
    Image image = randomImage(5, 3, {}, 1);
    // The second frame has its own size, 2x4, and orientation 5 swaps the sides, so it must come
    // out as 4x2 whatever the first frame measures.
    image.addFrame(randomImage(2, 4, {}, 2));
    setOrientation(image, 5);
    const Image baked = bakeOrientation(image);
    ASSERT_EQ(baked.numFrames(), 2);
    EXPECT_TRUE(samePixels(baked.frame(1), referenceOriented(image.frame(1), 5)));
}

}  // namespace
}  // namespace codec
