// The transforms against ImageMagick on raw 8-bit pixels, where the two agree by definition.
#include <gtest/gtest.h>

#include <cstdlib>

#include "draw/composite_image.h"
#include "support/magick_tool.h"
#include "transform/bake_orientation.h"
#include "transform/copy_resize.h"
#include "transform/copy_rotate.h"
#include "transform/flip.h"
#include "transform/transform_test_util.h"

namespace codec {
namespace {

using test::bytesOf;
using test::magickRaw;
using test::randomImage;
using test::setOrientation;

TEST(TransformMagick, TurnsAndMirrorsExactly) {
    // FAIL also returns from the test, so a missing tool counts as a failure, not as a skip.
    if (!test::magickConvertPath()) FAIL() << "ImageMagick's convert is not installed";
    const Image image = randomImage(37, 23, {}, 1);
    const auto in = bytesOf(image);
    struct Case {
        const char* operation;
        // Lambdas without captures convert to this plain function pointer, so a row cannot use the
        // test's local variables.
        Image (*ours)(const Image&);
    };
    const Case cases[] = {
        {"-rotate 90", [](const Image& i) { return copyRotate(i, 90); }},
        {"-rotate 180", [](const Image& i) { return copyRotate(i, 180); }},
        {"-rotate 270", [](const Image& i) { return copyRotate(i, -90); }},
        {"-flip",
         [](const Image& i) {
             // The mirrors work in place, so a copy is mirrored and the image shared by all rows
             // stays as it was.
             Image c = Image::from(i);
             return flipVertical(c);
         }},
        {"-flop",
         [](const Image& i) {
             Image c = Image::from(i);
             return flipHorizontal(c);
         }},
        {"-transpose",
         [](const Image& i) {
             Image c = Image::from(i);
             // Orientation 5 shows stored pixel (y, x) at upright (x, y), which is a transpose.
             setOrientation(c, 5);
             return bakeOrientation(c);
         }},
        {"-transverse",
         [](const Image& i) {
             Image c = Image::from(i);
             // Orientation 7 shows stored pixel (w - 1 - y, h - 1 - x) at upright (x, y), the
             // mirror across the other diagonal.
             setOrientation(c, 7);
             return bakeOrientation(c);
         }},
    };
    for (const auto& c : cases) {
        const auto expected = magickRaw(in, 37, 23, "rgb", c.operation, "rgb");
        ASSERT_TRUE(expected) << c.operation;
        EXPECT_EQ(bytesOf(c.ours(image)), *expected) << c.operation;
    }
}

TEST(TransformMagick, OrientationsBakedAsAutoOrient) {
    if (!test::magickConvertPath()) FAIL() << "ImageMagick's convert is not installed";
    // The empty entry at index 0 lets the EXIF value index the table directly.
    const char* names[] = {"",        "TopLeft",  "TopRight",    "BottomRight", "BottomLeft",
                           "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
    Image image = randomImage(19, 11, {}, 2);
    const auto in = bytesOf(image);
    for (int o = 1; o <= 8; ++o) {
        setOrientation(image, o);
        // Raw pixels carry no orientation, so -orient has to set it before -auto-orient can act on
        // it.
        const auto expected = magickRaw(
            in, 19, 11, "rgb", std::string("-orient ") + names[o] + " -auto-orient", "rgb");
        ASSERT_TRUE(expected) << o;
        EXPECT_EQ(bytesOf(bakeOrientation(image)), *expected) << "orientation " << o;
        // Resizing to the upright size reads through the orientation the same way.
        const bool swap = o >= 5;
        // Orientations 5 to 8 swap the sides, so 19 x 11 stored becomes 11 x 19 upright.
        EXPECT_EQ(bytesOf(copyResize(image, swap ? 11 : 19, swap ? 19 : 11)), *expected) << o;
    }
}

int maxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // 256 is more than two bytes can differ by, so a wrong size fails the tolerance of 1 used by
    // the callers.
    if (a.size() != b.size()) return 256;
    int d = 0;
    // The bytes are promoted to int before the subtraction, so a negative difference does not
    // wrap.
    for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::abs(a[i] - b[i]));
    return d;
}

TEST(TransformMagick, AreaAverageAtIntegralFactorsAsScale) {
    if (!test::magickConvertPath()) FAIL() << "ImageMagick's convert is not installed";
    const Image image = randomImage(60, 42, {.numChannels = 3}, 3);
    const auto in = bytesOf(image);
    for (int factor : {2, 3, 6}) {
        // 60 and 42 divide evenly by each factor, so an output pixel covers whole source pixels:
        // factor 6 gives 10 x 7, each from a block of 36.
        const int w = 60 / factor, h = 42 / factor;
        // The trailing ! makes ImageMagick take the size as given instead of fitting it to the
        // aspect ratio.
        const auto expected =
            magickRaw(in, 60, 42, "rgb",
                      "-scale " + std::to_string(w) + "x" + std::to_string(h) + "!", "rgb");
        ASSERT_TRUE(expected);
        EXPECT_LE(maxDifference(bytesOf(copyResize(image, w, h)), *expected), 1) << factor;
    }
}

TEST(TransformMagick, FlattenOntoWhiteAsAlphaRemove) {
    if (!test::magickConvertPath()) FAIL() << "ImageMagick's convert is not installed";
    const Image image = randomImage(64, 48, {.numChannels = 4}, 4);
    const auto expected = magickRaw(bytesOf(image), 64, 48, "rgba",
                                    "-background white -alpha remove -alpha off", "rgb");
    ASSERT_TRUE(expected);
    Image white(64, 48);
    white.clear(ColorRgb8(255, 255, 255));
    // The blend is drawn into white itself, which has no alpha channel, so its bytes line up with
    // the rgb output asked of the tool.
    compositeImage(white, image);
    EXPECT_LE(maxDifference(bytesOf(white), *expected), 1);
}

}  // namespace
}  // namespace codec
