#include "transform/copy_resize.h"

#include <gtest/gtest.h>

#include "transform/bake_orientation.h"
#include "transform/transform_test_util.h"

namespace codec {
namespace {

using test::hasOrientationTag;
using test::randomImage;
using test::samePixels;
using test::setOrientation;

// The same channel values in another storage format (values below 256 fit every integer
// format unchanged), so that the byte path of the 8-bit image can be held to the pixel path.
Image withFormat(const Image& image, Format format) {
    Image out(image.width(), image.height(),
              {.format = format, .numChannels = image.numChannels()});
    Image& in = const_cast<Image&>(image);
    Pixel p;
    for (Pixel& q : *out.data()) {
        in.getPixel(q.x(), q.y(), p);
        for (int c = 0; c < q.length(); ++c) q.set(c, p.get(c));
    }
    if (image.hasExif()) out.setExif(image.exif());
    return out;
}

TEST(CopyResize, OrientedBytePathEqualsBakedPixelPath) {
    for (int channels : {1, 2, 3, 4}) {
        Image image = randomImage(41, 29, {.numChannels = channels}, channels);
        image.exif().thumbnail = std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xD9};
        for (int o = 1; o <= 8; ++o) {
            setOrientation(image, o);
            const Image wide = withFormat(image, Format::uint16);
            for (auto [w, h] : {std::pair{10, 7}, {7, 10}, {50, 60}, {3, 40}}) {
                const Image fast = copyResize(image, w, h);
                const Image slow = copyResize(wide, w, h);
                ASSERT_EQ(fast.width(), w);
                ASSERT_EQ(fast.height(), h);
                EXPECT_TRUE(samePixels(withFormat(fast, Format::uint16), slow))
                    << channels << " channels, orientation " << o << ", " << w << "x" << h;
                EXPECT_EQ(hasOrientationTag(fast), o == 1);
                EXPECT_EQ(hasOrientationTag(slow), o == 1);
                // A thumbnail stored the old way would disagree with the upright pixels.
                EXPECT_EQ(fast.exif().thumbnail.has_value(), o == 1);
                EXPECT_EQ(slow.exif().thumbnail.has_value(), o == 1);
            }
        }
    }
}

TEST(CopyResize, NearestForPaletteImagesBytesAndPixels) {
    for (int o : {1, 6, 7}) {
        Image bytes = randomImage(23, 17, {.withPalette = true}, 3);
        Image packed(23, 17, {.format = Format::uint4, .withPalette = true});
        Pixel p;
        for (Pixel& q : *packed.data()) q.setIndex(bytes.getPixel(q.x(), q.y(), p).index());
        setOrientation(bytes, o);
        setOrientation(packed, o);
        const Image a = copyResize(bytes, 9, 11);
        const Image b = copyResize(packed, 9, 11);
        ASSERT_TRUE(a.hasPalette());
        EXPECT_EQ(a.palette(), bytes.palette());  // the palette is kept
        for (int y = 0; y < 11; ++y) {
            for (int x = 0; x < 9; ++x) {
                ASSERT_EQ(const_cast<Image&>(a).getPixel(x, y).index(),
                          const_cast<Image&>(b).getPixel(x, y).index())
                    << "orientation " << o << " at " << x << "," << y;
            }
        }
    }
}

TEST(CopyResize, WorkedCases) {
    // Orientation 6, stored 400 x 300, requested 75 x 100: upright, read without baking.
    Image photo = randomImage(400, 300, {}, 1);
    setOrientation(photo, 6);
    const Image upright = copyResize(photo, 75, 100);
    EXPECT_EQ(upright.width(), 75);
    EXPECT_EQ(upright.height(), 100);
    EXPECT_FALSE(hasOrientationTag(upright));
    EXPECT_TRUE(hasOrientationTag(photo));
    EXPECT_TRUE(samePixels(upright, copyResize(bakeOrientation(photo), 75, 100)));

    // Requested size equal to the upright size: an exact upright copy.
    EXPECT_TRUE(samePixels(copyResize(photo, 300, 400), bakeOrientation(photo)));
    setOrientation(photo, 1);
    EXPECT_TRUE(samePixels(copyResize(photo, 400, 300), photo));
    EXPECT_TRUE(hasOrientationTag(copyResize(photo, 40, 30)));
    for (int o : {0, 9}) {
        setOrientation(photo, o);
        const Image r = copyResize(photo, 40, 30);
        EXPECT_FALSE(hasOrientationTag(r));
        EXPECT_EQ(r.width(), 40);
    }

    // A missing side follows the upright aspect ratio.
    const Image wide = randomImage(600, 400, {}, 2);
    const Image half = copyResize(wide, 300, 0);
    EXPECT_EQ(half.height(), 200);
    EXPECT_EQ(copyResize(wide, 0, 100).width(), 150);

    // A 7 x 7 block of 255 averages to 254; three pixels of 255 to 255.
    Image full(7, 7, {.numChannels = 1});
    full.clear(ColorRgb8(255, 255, 255));
    EXPECT_EQ(copyResize(full, 1, 1).toUint8List()[0], 254);

    Image three(3, 1, {.numChannels = 1});
    three.clear(ColorRgb8(255, 255, 255));
    EXPECT_EQ(copyResize(three, 1, 1).toUint8List()[0], 255);

    // Upscaling repeats pixels.
    Image two(2, 1, {.numChannels = 1});
    two.toUint8List()[0] = 10;
    two.toUint8List()[1] = 20;
    const Image four = copyResize(two, 4, 1);
    EXPECT_EQ(std::vector<uint8_t>(four.toUint8List().begin(), four.toUint8List().end()),
              (std::vector<uint8_t>{10, 10, 20, 20}));
}

// Each frame is resized from its own size: a later, smaller frame is never read outside.
TEST(CopyResize, FramesSmallerThanTheFirst) {
    for (bool palette : {false, true}) {
        Image image(8, 8, {.withPalette = palette});
        image.clear(ColorRgb8(50, 50, 50));
        Image small(3, 2, {.withPalette = palette});
        small.clear(ColorRgb8(7, 7, 7));
        image.addFrame(std::move(small));
        setOrientation(image, 6);
        const Image r = copyResize(image, 4, 5);
        ASSERT_EQ(r.numFrames(), 2);
        EXPECT_EQ(r.frame(1).width(), 4);
        EXPECT_EQ(r.frame(1).height(), 5);
        for (uint8_t v : r.frame(1).toUint8List()) EXPECT_EQ(v, 7);
    }
}

// A first frame of the requested size does not leave later frames of other sizes unresized.
TEST(CopyResize, EveryFrameGetsTheRequestedSize) {
    Image image = randomImage(6, 4, {}, 1);
    image.addFrame(randomImage(12, 8, {}, 2));
    const Image r = copyResize(image, 6, 4);
    ASSERT_EQ(r.numFrames(), 2);
    EXPECT_TRUE(samePixels(r, image));
    EXPECT_EQ(r.frame(1).width(), 6);
    EXPECT_EQ(r.frame(1).height(), 4);
    EXPECT_TRUE(samePixels(r.frame(1), copyResize(image.frame(1), 6, 4)));
}

TEST(CopyResize, ByteAndPixelPathsOfAverageAgreeOnWideFormats) {
    for (Format f : {Format::uint16, Format::int16, Format::uint32}) {
        Image image = randomImage(33, 21, {.numChannels = 3}, 4);
        const Image wide = withFormat(image, f);
        EXPECT_TRUE(samePixels(withFormat(copyResize(image, 8, 9), f), copyResize(wide, 8, 9)))
            << toString(f);
    }
}

// A source of several megabytes is averaged in parts on the shared pool: every part, its edges
// included, gives what the pixel path gives, along either stored axis and with fewer output
// lines than parts.
TEST(CopyResize, LargeSourcesAveragedInPartsEqualThePixelPath) {
    Image image = randomImage(1400, 1000, {.numChannels = 3}, 7);  // 4.2 MB
    for (int o : {1, 6}) {
        setOrientation(image, o);
        const Image wide = withFormat(image, Format::uint16);
        for (auto [w, h] : {std::pair{333, 250}, {3, 2}}) {
            EXPECT_TRUE(samePixels(withFormat(copyResize(image, w, h), Format::uint16),
                                   copyResize(wide, w, h)))
                << "orientation " << o << ", " << w << "x" << h;
        }
    }
}

}  // namespace
}  // namespace codec
