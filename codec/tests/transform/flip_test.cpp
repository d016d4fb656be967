/*
 * Holds the in-place mirrors to the per-pixel reference, where orientation 2 is the horizontal
 * mirror, 4 the vertical one and 3 both at once, and checks how many whole bytes a pixel takes in
 * different formats. The mirrors overwrite their argument, so they run on copies and the reference
 * is built from the untouched image.
 */
#include "transform/flip.h"

#include <gtest/gtest.h>

#include "transform/bytes_per_pixel.h"
#include "transform/transform_test_util.h"

namespace codec {
namespace {

using test::kFormatCases;
using test::randomImage;
using test::referenceOriented;
using test::samePixels;

TEST(Flip, EveryFormatMatchesTheReference) {
    for (const auto& c : kFormatCases) {
        for (auto [w, h] : {std::pair{1, 1}, {5, 3}, {9, 4}}) {
            const Image image = randomImage(w, h, test::optionsOf(c), w * 10 + h);
            Image a = Image::from(image), b = Image::from(image), d = Image::from(image);
            // The mirror returns the very image it was given, not a copy.
            EXPECT_EQ(&flipHorizontal(a), &a);
            EXPECT_TRUE(samePixels(a, referenceOriented(image, 2))) << test::nameOf(c);
            flipVertical(b);
            EXPECT_TRUE(samePixels(b, referenceOriented(image, 4))) << test::nameOf(c);
            flipHorizontalVertical(d);
            EXPECT_TRUE(samePixels(d, referenceOriented(image, 3))) << test::nameOf(c);
        }
    }
}

TEST(Flip, EveryFrameIsMirrored) {
    Image image = randomImage(4, 3, {}, 1);
    image.addFrame(randomImage(2, 5, {}, 2));
    const Image source = Image::from(image);
    flipHorizontal(image);
    EXPECT_TRUE(samePixels(image.frame(1), referenceOriented(source.frame(1), 2)));
}

TEST(BytesPerPixel, ByFormatAndChannels) {
    struct Case {
        test::FormatCase format;
        int expected;
    };
    // A palette image counts its one index, not its colours, so 8-bit gives 1. Channels smaller
    // than a byte count only when together they fill whole bytes: 2 x 4 bits give 1, 3 x 4 bits
    // give 0.
    const Case cases[] = {
        {{Format::uint8, 3, false}, 3},  {{Format::uint8, 3, true}, 1},
        {{Format::uint16, 4, false}, 8}, {{Format::float32, 4, false}, 16},
        {{Format::uint1, 1, false}, 0},  {{Format::uint2, 1, false}, 0},
        {{Format::uint4, 1, false}, 0},  {{Format::uint4, 3, false}, 0},
        {{Format::uint4, 2, false}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bytesPerPixel(Image(5, 2, test::optionsOf(c.format))), c.expected)
            << test::nameOf(c.format);
    }
    EXPECT_EQ(bytesPerPixel(Image()), 0);
}

}  // namespace
}  // namespace codec
