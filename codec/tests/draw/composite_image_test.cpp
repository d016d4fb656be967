/*
 * Tests drawing one image onto another, from single blend formulas up to whole scaled rectangles.
 * Small cases compare with hand-computed values; the larger ones run a plain pixel loop beside the
 * real function and demand equal pixels. Random images come from fixed seeds, so both sides of a
 * comparison can start from the same content. Wherever a destination is needed twice, its copy is
 * taken before the first drawing call, because compositing changes the destination in place.
 */
#include "draw/composite_image.h"

#include <gtest/gtest.h>

#include <cmath>

#include "draw/draw_pixel.h"
#include "transform/transform_test_util.h"

namespace codec {
namespace {

using test::randomImage;
using test::samePixels;

// The default image has three 8-bit channels, so pixel n starts at byte 3 * n in the tests that
// read raw bytes.
Image white(int w, int h) {
    Image image(w, h);
    image.clear(ColorRgb8(255, 255, 255));
    return image;
}

// The pixel-by-pixel composite that the byte paths must reproduce exactly: drawPixel for the
// blending modes, Image::setPixel for `direct`.
Image& referenceComposite(Image& dst, const Image& src, int dstX, int dstY, int dstW, int dstH,
                          int srcX, int srcY, int srcW, int srcH, BlendMode blend) {
    // The cast only gives access to the getPixel overload that fills a Pixel; nothing is written
    // to the source.
    Image& in = const_cast<Image&>(src);
    Pixel p;
    for (int i = 0; i < dstH; ++i) {
        for (int j = 0; j < dstW; ++j) {
            // Takes the nearest source column at or before the scaled position, counted from the
            // rectangle's own left edge even when that lies outside the image. With 13 source
            // columns over 20 and dstX = -2, destination column 0 is j = 2 and reads trunc(0.65 *
            // 2) = 1. The quotient is formed before the product, since the other order can round
            // to a different column.
            const int sx =
                srcX + static_cast<int>(std::trunc(static_cast<double>(srcW) / dstW * j));
            // Rows follow the same rule: 9 source rows over 6 read rows 0, 1, 3, 4, 6 and 7.
            const int sy =
                srcY + static_cast<int>(std::trunc(static_cast<double>(srcH) / dstH * i));
            // The source position is not checked, so callers must pass a source rectangle that
            // lies inside `src`.
            in.getPixel(sx, sy, p);
            if (blend != BlendMode::direct) {
                // Needs no bounds test here, because drawPixel ignores positions outside the
                // image.
                drawPixel(dst, dstX + j, dstY + i, p, blend);
            } else if (dst.isBoundsSafe(dstX + j, dstY + i)) {
                dst.setPixel(dstX + j, dstY + i, p);
            }
        }
    }
    return dst;
}

// The four pixels are fully transparent, opaque, about half covered and almost transparent.
TEST(CompositeImage, RgbaOntoWhite) {
    Image src(4, 1, {.numChannels = 4});
    const uint8_t px[] = {10, 20, 30, 0, 10, 20, 30, 255, 200, 100, 0, 128, 0, 0, 0, 1};
    std::copy(std::begin(px), std::end(px), src.toUint8List().begin());
    Image dst = white(4, 1);
    // The destination is returned by reference, not as a copy.
    EXPECT_EQ(&compositeImage(dst, src), &dst);
    const auto out = dst.toUint8List();
    EXPECT_EQ(out[0], 255);  // transparent: stays white
    EXPECT_EQ(out[3], 10);   // opaque: copied exactly
    EXPECT_EQ(out[4], 20);
    EXPECT_EQ(out[5], 30);
    // Repeats the blend in floating point with the same truncation at the end. For red 200 at
    // alpha 128 over white, 255 * c is about 227.4, which is stored as 227.
    const double oa = 128 / 255.0;
    const double a = oa + 1 * (1 - oa);
    const double c = (200 / 255.0 * oa + 1.0 * 1 * (1 - oa)) * (1 / a);
    EXPECT_EQ(out[6], static_cast<int>(255 * c));
    EXPECT_FALSE(dst.hasExif());
}

// One transparent and one opaque black pixel; the single grey value must spread to all three
// channels.
TEST(CompositeImage, GreyAndAlphaOntoWhite) {
    Image src(2, 1, {.numChannels = 2});
    const uint8_t px[] = {0, 0, 0, 255};
    std::copy(std::begin(px), std::end(px), src.toUint8List().begin());
    Image dst = white(2, 1);
    compositeImage(dst, src);
    const auto out = dst.toUint8List();
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()),
              (std::vector<uint8_t>{255, 255, 255, 0, 0, 0}));
}

TEST(CompositeImage, DefaultRectanglesAndScaling) {
    const Image src = randomImage(3, 2, {}, 1);
    Image dst = white(5, 5);
    compositeImage(dst, src);  // only the top-left 3 x 2 changes
    Pixel p, q;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            dst.getPixel(x, y, p);
            if (x < 3 && y < 2) {
                // Opaque three-channel pixels replace what they cover, so equality with the source
                // is exact.
                EXPECT_TRUE(p == const_cast<Image&>(src).getPixel(x, y, q));
            } else {
                EXPECT_EQ(p.r(), 255);
            }
        }
    }
    Image big = randomImage(8, 8, {}, 2);
    Image cut = white(4, 3);
    // With no sizes given, the 8 x 8 source is cut to its top-left 4 x 3 part.
    compositeImage(cut, big);  // cut to the destination's size, not scaled
    EXPECT_TRUE(cut.getPixel(3, 2) == big.getPixel(3, 2));
    Image halved = white(4, 8);
    // Halves the width only: the column step is 8 / 4 = 2 and the row step 1, so column x shows
    // source column 2 * x of the same row.
    compositeImage(halved, big, {.dstW = 4, .dstH = 8, .srcW = 8, .srcH = 8});
    for (int x = 0; x < 4; ++x) EXPECT_TRUE(halved.getPixel(x, 5) == big.getPixel(2 * x, 5));
}

// Blended colours need not exist in a palette, so blending turns the destination into a plain
// three-channel image, whereas direct mode keeps the palette and copies indices.
TEST(CompositeImage, PaletteDestinations) {
    Image indexed = randomImage(4, 4, {.withPalette = true}, 3);
    const Image before = Image::from(indexed);
    const Image src = randomImage(4, 4, {.numChannels = 4}, 4);
    Image blended = Image::from(indexed);
    compositeImage(blended, src);
    EXPECT_FALSE(blended.hasPalette());
    EXPECT_EQ(blended.numChannels(), 3);
    Image raw = Image::from(indexed);
    const Image indices = randomImage(4, 4, {.withPalette = true}, 5);
    compositeImage(raw, indices, {.blend = BlendMode::direct});
    EXPECT_TRUE(raw.hasPalette());
    EXPECT_TRUE(samePixels(raw, indices));
    // Both targets were copies of `indexed`, so neither composite may reach its pixels.
    EXPECT_TRUE(samePixels(indexed, before));
}

TEST(CompositeImage, TransparentSourceChangesNothingButInDirectMode) {
    Image src(1, 1, {.numChannels = 4});
    // Red is set while alpha stays 0, so a mode that ignored alpha would visibly change the
    // destination.
    src.toUint8List()[0] = 90;
    // Direct mode is left out here and checked below, where it must store the transparent pixel as
    // it is. A mode numbered 15 or higher would need a larger bound.
    for (int m = 1; m < 15; ++m) {
        Image dst = randomImage(1, 1, {.numChannels = 4}, 7);
        const Image before = Image::from(dst);
        compositeImage(dst, src, {.blend = static_cast<BlendMode>(m)});
        EXPECT_TRUE(samePixels(dst, before)) << toString(static_cast<BlendMode>(m));
    }
    Image dst = randomImage(1, 1, {.numChannels = 4}, 7);
    compositeImage(dst, src, {.blend = BlendMode::direct});
    EXPECT_TRUE(samePixels(dst, src));
}

// Rectangles reaching outside either image draw only where both images have pixels.
TEST(CompositeImage, RectanglesAreClippedToBothImages) {
    const Image src = randomImage(4, 4, {.numChannels = 4}, 8);
    for (BlendMode mode : {BlendMode::alpha, BlendMode::direct, BlendMode::multiply}) {
        struct Rect {
            int dstX, dstY, dstW, dstH, srcX, srcY, srcW, srcH;
        };
        // In turn these overrun the destination's top left and its bottom right, then the source's
        // far edge and its near edge, and last ask for 9 x 9 source pixels from a 4 x 4 image. The
        // calls only have to return; pixels are compared further down.
        for (const Rect& r : {Rect{-2, -3, 6, 6, 0, 0, 4, 4}, Rect{2, 3, 6, 6, 0, 0, 4, 4},
                              Rect{0, 0, 4, 4, 2, 2, 4, 4}, Rect{0, 0, 4, 4, -3, -1, 4, 4},
                              Rect{1, 1, 3, 3, 0, 0, 9, 9}}) {
            Image dst = randomImage(5, 5, {.numChannels = 4}, 9);
            compositeImage(dst, src,
                           {.dstX = r.dstX,
                            .dstY = r.dstY,
                            .dstW = r.dstW,
                            .dstH = r.dstH,
                            .srcX = r.srcX,
                            .srcY = r.srcY,
                            .srcW = r.srcW,
                            .srcH = r.srcH,
                            .blend = mode});
        }
    }
    // The part inside both is drawn as usual.
    Image dst = white(5, 5);
    // Only source columns and rows 2 and 3 exist, so 2 x 2 pixels are drawn.
    compositeImage(dst, src,
                   {.dstX = 0,
                    .dstY = 0,
                    .dstW = 4,
                    .dstH = 4,
                    .srcX = 2,
                    .srcY = 2,
                    .srcW = 4,
                    .srcH = 4,
                    .blend = BlendMode::direct});
    Image expect = white(5, 5);
    // The same drawing with the rectangle already cut by hand. Equality shows that clipping keeps
    // the 1:1 scale instead of stretching the remaining part over 4 x 4.
    compositeImage(expect, src,
                   {.dstX = 0,
                    .dstY = 0,
                    .dstW = 2,
                    .dstH = 2,
                    .srcX = 2,
                    .srcY = 2,
                    .srcW = 2,
                    .srcH = 2,
                    .blend = BlendMode::direct});
    EXPECT_TRUE(samePixels(dst, expect));
}

// The 8-bit byte paths of the alpha and direct modes equal drawing pixel by pixel.
TEST(CompositeImage, BytePathsEqualThePixelPath) {
    struct Rect {
        int dstX, dstY, dstW, dstH, srcX, srcY, srcW, srcH;
    };
    for (int sc = 1; sc <= 4; ++sc) {
        for (int dc = 1; dc <= 4; ++dc) {
            const Image src = randomImage(13, 9, {.numChannels = sc}, sc * 10 + dc);
            for (const Rect& r : {Rect{0, 0, 13, 9, 0, 0, 13, 9}, Rect{3, 2, 7, 5, 1, 1, 12, 8},
                                  Rect{-2, 1, 20, 6, 0, 0, 13, 9}}) {
                for (BlendMode mode : {BlendMode::alpha, BlendMode::direct}) {
                    Image fast = randomImage(11, 8, {.numChannels = dc}, 77);
                    // Copied before the composite, so both paths start from the same background.
                    Image slow = Image::from(fast);
                    compositeImage(fast, src,
                                   {.dstX = r.dstX,
                                    .dstY = r.dstY,
                                    .dstW = r.dstW,
                                    .dstH = r.dstH,
                                    .srcX = r.srcX,
                                    .srcY = r.srcY,
                                    .srcW = r.srcW,
                                    .srcH = r.srcH,
                                    .blend = mode});
                    referenceComposite(slow, src, r.dstX, r.dstY, r.dstW, r.dstH, r.srcX, r.srcY,
                                       r.srcW, r.srcH, mode);
                    EXPECT_TRUE(samePixels(fast, slow))
                        << sc << " onto " << dc << " " << toString(mode) << " at " << r.dstX;
                }
            }
        }
    }
}

// Every source colour and alpha over a few base values, through both paths.
TEST(CompositeImage, AlphaBytePathOverAllValues) {
    // Each row has one alpha and each column one red value, which places every pair of the two
    // exactly once.
    Image src(256, 256, {.numChannels = 4});
    for (int a = 0; a < 256; ++a) {
        for (int v = 0; v < 256; ++v) {
            uint8_t* p = src.toUint8List().data() + (a * 256 + v) * 4;
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(255 - v);
            // The cast keeps the low 8 bits, so blue runs out of step with red: v = 40 gives 280,
            // stored as 24.
            p[2] = static_cast<uint8_t>(v * 7);
            p[3] = static_cast<uint8_t>(a);
        }
    }
    for (int base : {0, 1, 128, 254, 255}) {
        for (int dc : {3, 4}) {
            Image fast(256, 256, {.numChannels = dc});
            // The alpha of 200 matters for the four-channel destination, where the base itself is
            // partly transparent.
            fast.clear(ColorRgba8(base, 255 - base, base, 200));
            Image slow = Image::from(fast);
            // No mode is passed, so this also relies on alpha being the default.
            compositeImage(fast, src);
            referenceComposite(slow, src, 0, 0, 256, 256, 0, 0, 256, 256, BlendMode::alpha);
            EXPECT_TRUE(samePixels(fast, slow)) << "base " << base << " channels " << dc;
        }
    }
}

TEST(BlendMode, TextForm) {
    EXPECT_EQ(toString(BlendMode::direct), "BlendMode.direct");
    EXPECT_EQ(toString(BlendMode::softLight), "BlendMode.softLight");
    EXPECT_EQ(toString(BlendMode::divide), "BlendMode.divide");
}

TEST(DrawPixel, BlendModesOnOneOpaquePixel) {
    struct Case {
        BlendMode mode;
        double expected;  // the red result for o = 0.6 over b = 0.5, both opaque
    };
    // The base is b = 0.5 and the drawn value o = 0.6. Screen gives o + b - o * b = 0.8, subtract
    // gives b - o = -0.1, and burn gives 1 - (1 - b) / o.
    const Case cases[] = {
        {BlendMode::alpha, 0.6},
        {BlendMode::lighten, 0.6},
        {BlendMode::screen, 0.8},
        {BlendMode::addition, 1.1},
        {BlendMode::darken, 0.5},
        {BlendMode::multiply, 0.3},
        {BlendMode::burn, 1 - 0.5 / 0.6},
        {BlendMode::difference, 0.1},
        {BlendMode::subtract, -0.1},
        {BlendMode::divide, 0.5 / 0.6},
        {BlendMode::overlay, 1 - 2 * 0.5 * 0.4},
        {BlendMode::hardLight, 1 - 2 * 0.5 * 0.4},
    };
    for (const auto& c : cases) {
        // Floating-point storage keeps results outside 0..1, such as 1.1 for addition; 8-bit
        // storage would clamp them.
        Image image(1, 1, {.format = Format::float64, .numChannels = 3});
        image.clear(ColorFloat64::rgba(0.5, 0.5, 0.5, 1));
        drawPixel(image, 0, 0, ColorFloat64::rgba(0.6, 0.6, 0.6, 1), c.mode);
        EXPECT_NEAR(image.getPixel(0, 0).r(), c.expected, 1e-12) << toString(c.mode);
    }
    // Sums above 1 store the maximum of 8-bit storage.
    Image image(1, 1);
    // 200 + 100 = 300, which is beyond 255.
    image.clear(ColorRgb8(200, 200, 200));
    drawPixel(image, 0, 0, ColorRgb8(100, 100, 100), BlendMode::addition);
    EXPECT_EQ(image.getPixel(0, 0).r(), 255);
    // Outside the image nothing happens.
    drawPixel(image, 1, 0, ColorRgb8(1, 1, 1), BlendMode::alpha);
    // In a 1 x 1 image, x = 1 and x = -1 are the nearest positions outside on either side.
    drawPixel(image, -1, 0, ColorRgb8(1, 1, 1), BlendMode::direct);
    EXPECT_EQ(image.getPixel(0, 0).r(), 255);
}

}  // namespace
}  // namespace codec
