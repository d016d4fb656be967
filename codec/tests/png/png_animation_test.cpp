#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "draw/composite_image.h"
#include "formats/png_decoder.h"
#include "png/png_test_util.h"
#include "support/reference_files.h"
#include "util/image_exception.h"

namespace codec {
namespace {

using testing::Bytes;
using testing::failureOf;
using testing::FrameControl;
using testing::rgbaApng;
using testing::RgbaFrame;

// A frame of random colours whose alpha is 0 or 255 only, so that alpha compositing has one
// exact answer.
Bytes randomPixels(std::mt19937& rng, uint32_t w, uint32_t h, bool withHoles) {
    Bytes p(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < p.size(); i += 4) {
        p[i] = static_cast<uint8_t>(rng());
        p[i + 1] = static_cast<uint8_t>(rng());
        p[i + 2] = static_cast<uint8_t>(rng());
        p[i + 3] = withHoles && rng() % 3 == 0 ? 0 : 255;
    }
    return p;
}

// The composed canvases, computed plainly: each frame starts from the canvas before it, after
// the previous frame's disposal (background: transparent black; previous: the rectangle copied
// back from the canvas before that).
std::vector<Bytes> expectedCanvases(uint32_t W, uint32_t H, const std::vector<RgbaFrame>& frames) {
    std::vector<Bytes> out = {frames[0].pixels};
    for (size_t i = 1; i < frames.size(); ++i) {
        const FrameControl& c = frames[i].control;
        Bytes canvas = out.back();
        const FrameControl& p = frames[i - 1].control;
        for (uint32_t y = p.yOffset; y < p.yOffset + p.height; ++y) {
            for (uint32_t x = p.xOffset; x < p.xOffset + p.width; ++x) {
                const size_t at = (static_cast<size_t>(y) * W + x) * 4;
                for (int k = 0; k < 4; ++k) {
                    if (p.dispose == 1) canvas[at + k] = 0;
                    if (p.dispose == 2 && out.size() >= 2)
                        canvas[at + k] = out[out.size() - 2][at + k];
                }
            }
        }
        for (uint32_t y = 0; y < c.height; ++y) {
            for (uint32_t x = 0; x < c.width; ++x) {
                const uint8_t* s = &frames[i].pixels[(static_cast<size_t>(y) * c.width + x) * 4];
                uint8_t* d =
                    &canvas[((static_cast<size_t>(y) + c.yOffset) * W + x + c.xOffset) * 4];
                if (c.blend == 0 || s[3] == 255) std::copy(s, s + 4, d);
            }
        }
        out.push_back(std::move(canvas));
    }
    (void)H;
    return out;
}

std::string rgbaDifference(const Image& image, const Bytes& expected) {
    Image& im = const_cast<Image&>(image);
    for (int y = 0; y < im.height(); ++y) {
        for (int x = 0; x < im.width(); ++x) {
            const Pixel p = im.getPixel(x, y);
            const uint8_t* e = &expected[(static_cast<size_t>(y) * im.width() + x) * 4];
            if (p.r() != e[0] || p.g() != e[1] || p.b() != e[2] || p.a() != e[3]) {
                return "(" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + std::to_string(p.r()) + " " + std::to_string(p.g()) + " " +
                       std::to_string(p.b()) + " " + std::to_string(p.a()) + " expected " +
                       std::to_string(e[0]) + " " + std::to_string(e[1]) + " " +
                       std::to_string(e[2]) + " " + std::to_string(e[3]);
            }
        }
    }
    return "";
}

TEST(PngAnimation, EveryDisposeAndBlendOnFramesOfOtherSizes) {
    std::mt19937 rng(106);
    const uint32_t W = 20, H = 16;
    // Every (dispose of the frame before, blend) pair, on frames of their own sizes and offsets.
    std::vector<RgbaFrame> frames = {{{W, H, 0, 0, 1, 10, 0, 0}, randomPixels(rng, W, H, true)}};
    const FrameControl shapes[] = {{7, 5, 3, 2},   {20, 16, 0, 0}, {4, 9, 16, 7},
                                   {11, 3, 0, 13}, {1, 1, 19, 15}, {9, 9, 5, 4}};
    int n = 0;
    for (uint8_t dispose = 0; dispose < 3; ++dispose) {
        for (uint8_t blend = 0; blend < 2; ++blend) {
            for (int repeat = 0; repeat < 2; ++repeat) {
                FrameControl c = shapes[n++ % 6];
                c.dispose = dispose;
                c.blend = blend;
                c.delayNum = static_cast<uint16_t>(n);
                c.delayDen = 100;
                frames.push_back({c, randomPixels(rng, c.width, c.height, true)});
            }
        }
    }
    // The disposals act on the frame after: give the previous frames their modes too.
    for (size_t i = 0; i + 1 < frames.size(); ++i)
        frames[i].control.dispose = static_cast<uint8_t>(i % 3);
    const Bytes file = rgbaApng(W, H, frames);
    std::optional<Image> image = PngDecoder().decode(file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->numFrames(), static_cast<int>(frames.size()));
    const std::vector<Bytes> expected = expectedCanvases(W, H, frames);
    for (size_t i = 0; i < frames.size(); ++i) {
        const Image& f = image->frame(static_cast<int>(i));
        ASSERT_EQ(f.width(), static_cast<int>(W)) << i;
        ASSERT_EQ(f.height(), static_cast<int>(H)) << i;
        EXPECT_EQ(rgbaDifference(f, expected[i]), "") << "frame " << i;
        const FrameControl& c = frames[i].control;
        EXPECT_EQ(f.frameDuration(), c.delayNum * 1000 / c.delayDen) << i;
    }
}

TEST(PngAnimation, DisposePreviousCopiesTheOlderFrameBack) {
    // Frame 0 is transparent where frame 1 draws opaque; frame 1 disposes to previous, so
    // frame 2's canvas must be transparent there again, with nothing of frame 1 left.
    const uint32_t W = 4, H = 4;
    Bytes clear(W * H * 4, 0);
    Bytes red(2 * 2 * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 255;
    Bytes dot = {0, 0, 255, 255};
    const std::vector<RgbaFrame> frames = {
        {{W, H, 0, 0, 0, 0, 0, 0}, clear},
        {{2, 2, 1, 1, 0, 0, 2, 1}, red},
        {{1, 1, 3, 3, 0, 0, 0, 1}, dot},
    };
    std::optional<Image> image = PngDecoder().decode(rgbaApng(W, H, frames));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->numFrames(), 3);
    const std::vector<Bytes> expected = expectedCanvases(W, H, frames);
    EXPECT_EQ(rgbaDifference(image->frame(1), expected[1]), "");
    EXPECT_EQ(rgbaDifference(image->frame(2), expected[2]), "");
    EXPECT_EQ(image->frame(2).getPixel(1, 1).a(), 0);
    // Frame 0 disposing to previous changes nothing for frame 1.
    std::vector<RgbaFrame> first = frames;
    first[0].control.dispose = 2;
    std::optional<Image> again = PngDecoder().decode(rgbaApng(W, H, first));
    ASSERT_TRUE(again);
    EXPECT_EQ(rgbaDifference(again->frame(1), expected[1]), "");
}

TEST(PngAnimation, OverBlendsPartialAlphaLikeCompositing) {
    std::mt19937 rng(7);
    const uint32_t W = 30, H = 30;
    Bytes base(W * H * 4), top(10 * 12 * 4);
    for (auto& b : base) b = static_cast<uint8_t>(rng());
    for (auto& b : top) b = static_cast<uint8_t>(rng());
    const std::vector<RgbaFrame> frames = {{{W, H}, base}, {{10, 12, 5, 8, 0, 0, 0, 1}, top}};
    const Bytes file = rgbaApng(W, H, frames);
    std::optional<Image> image = PngDecoder().decode(file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->numFrames(), 2);
    PngDecoder single;
    std::optional<Image> canvas = single.decode(file, 0);
    std::optional<Image> overlay = single.decode(file, 1);
    ASSERT_TRUE(canvas && overlay);
    EXPECT_EQ(overlay->width(), 10);
    EXPECT_EQ(overlay->height(), 12);
    compositeImage(*canvas, *overlay, {.dstX = 5, .dstY = 8});
    EXPECT_EQ(image->frame(1).toUint8List().size(), canvas->toUint8List().size());
    EXPECT_TRUE(std::equal(canvas->toUint8List().begin(), canvas->toUint8List().end(),
                           image->frame(1).toUint8List().begin()));
    // Outside the rectangle the first frame shows unchanged.
    EXPECT_EQ(image->frame(1).getPixel(0, 0), image->getPixel(0, 0));
}

TEST(PngAnimation, FullFramesAreKeptAsDecoded) {
    std::mt19937 rng(1);
    const uint32_t W = 6, H = 5;
    std::vector<RgbaFrame> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back({{W, H, 0, 0, 1, 3, 1, 0}, randomPixels(rng, W, H, true)});
    frames[2].control.delayNum = 7;
    frames[2].control.delayDen = 0;
    std::optional<Image> image = PngDecoder().decode(rgbaApng(W, H, frames));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->numFrames(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rgbaDifference(image->frame(i), frames[i].pixels), "") << i;
    EXPECT_EQ(image->frame(0).frameDuration(), 333);
    EXPECT_EQ(image->frame(1).frameDuration(), 333);
    EXPECT_EQ(image->frame(2).frameDuration(), 0);
    EXPECT_EQ(image->loopCount(), 0);
}

TEST(PngAnimation, FrameCountsBudgetAndFrameNumbers) {
    std::mt19937 rng(2);
    const uint32_t W = 10, H = 10;
    std::vector<RgbaFrame> five;
    for (int i = 0; i < 5; ++i) five.push_back({{W, H}, randomPixels(rng, W, H, false)});
    five[3] = {{4, 3, 2, 2}, randomPixels(rng, 4, 3, false)};
    std::optional<Image> three = PngDecoder().decode(rgbaApng(W, H, five, 3));
    ASSERT_TRUE(three);
    EXPECT_EQ(three->numFrames(), 3);
    std::optional<Image> all = PngDecoder().decode(rgbaApng(W, H, five, 10));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->numFrames(), 5);

    // The budget counts every frame at full size, before any frame is decoded.
    const Bytes two = rgbaApng(W, H, {five[0], five[1]});
    EXPECT_EQ(failureOf(two, 199), "Animation frames exceed the maximum of 199 pixels");
    ASSERT_TRUE(PngDecoder(200).decode(two));

    // Single frames: 0 is the IDAT image, k the k-th fcTL frame alone at its own size.
    const Bytes file = rgbaApng(W, H, five);
    PngDecoder decoder;
    std::optional<Image> f3 = decoder.decode(file, 3);
    ASSERT_TRUE(f3);
    EXPECT_EQ(f3->width(), 4);
    EXPECT_EQ(f3->height(), 3);
    EXPECT_EQ(rgbaDifference(*f3, five[3].pixels), "");
    EXPECT_EQ(f3->numFrames(), 1);
    std::optional<Image> f0 = decoder.decode(file, 0);
    ASSERT_TRUE(f0);
    EXPECT_EQ(rgbaDifference(*f0, five[0].pixels), "");
    for (int bad : {5, -1}) {
        try {
            decoder.decodeFrame(bad);
            ADD_FAILURE() << bad;
        } catch (const ImageException& e) {
            EXPECT_EQ(e.message(), "Invalid Frame Number: " + std::to_string(bad));
        }
    }
}

TEST(PngAnimation, ChunkFaults) {
    using testing::actlData;
    using testing::fctlData;
    using testing::ihdrData;
    using testing::pngChunk;
    using testing::pngFile;
    using testing::withFilterBytes;
    using testing::zlibCompress;
    const Bytes ihdr = pngChunk("IHDR", ihdrData(4, 4, 8, 0));
    const Bytes idat = pngChunk("IDAT", zlibCompress(withFilterBytes(Bytes(16, 9), 4)));
    const Bytes fdat = testing::fdatChunk(2, zlibCompress(withFilterBytes(Bytes(4, 5), 2)));
    const Bytes iend = pngChunk("IEND", {});
    auto fctl = [](FrameControl c, uint32_t seq = 0) { return pngChunk("fcTL", fctlData(seq, c)); };
    const Bytes actl = pngChunk("acTL", actlData(2));
    const Bytes full = fctl({4, 4});
    const auto invalid = [](const std::string& m) {
        return m.rfind("Invalid image data: ", 0) == 0;
    };

    // An acTL alone: a still image.
    std::optional<Image> still = PngDecoder().decode(pngFile({ihdr, actl, idat, iend}));
    ASSERT_TRUE(still);
    EXPECT_EQ(still->numFrames(), 1);

    // Rectangles leaving the canvas fail the file, also through offsets near 2^32.
    for (const FrameControl& c : {FrameControl{2, 2, 3, 0}, FrameControl{2, 2, 0, 3},
                                  FrameControl{5, 1, 0, 0}, FrameControl{1, 1, 4294967295u, 0}}) {
        EXPECT_TRUE(invalid(failureOf(pngFile({ihdr, actl, full, idat, fctl(c, 1), fdat, iend}))))
            << c.width << "x" << c.height << "+" << c.xOffset << "+" << c.yOffset;
    }
    // Dispose and blend bytes out of range, fdAT before fcTL.
    EXPECT_TRUE(
        invalid(failureOf(pngFile({ihdr, actl, fctl({4, 4, 0, 0, 0, 0, 3, 0}), idat, iend}))));
    EXPECT_TRUE(
        invalid(failureOf(pngFile({ihdr, actl, fctl({4, 4, 0, 0, 0, 0, 0, 2}), idat, iend}))));
    EXPECT_TRUE(invalid(failureOf(pngFile({ihdr, actl, fdat, full, idat, iend}))));

    // acTL and fcTL chunks longer than their fixed size: the walk goes on at the declared
    // length and the file decodes as if they had their size.
    Bytes longActl = actlData(2);
    longActl.resize(12, 0xEE);
    Bytes longFctl = fctlData(1, {2, 2, 1, 1, 0, 0, 0, 0});
    longFctl.resize(34, 0xEE);
    std::optional<Image> padded = PngDecoder().decode(pngFile(
        {ihdr, pngChunk("acTL", longActl), full, idat, pngChunk("fcTL", longFctl), fdat, iend}));
    ASSERT_TRUE(padded);
    ASSERT_EQ(padded->numFrames(), 2);
    EXPECT_EQ(padded->frame(1).getPixel(1, 1).r(), 5);
    EXPECT_EQ(padded->frame(1).getPixel(0, 0).r(), 9);
    // Shorter than their fixed size: malformed.
    Bytes shortFctl = fctlData(1, {2, 2});
    shortFctl.resize(20);
    EXPECT_TRUE(
        invalid(failureOf(pngFile({ihdr, actl, full, idat, pngChunk("fcTL", shortFctl), iend}))));
    EXPECT_TRUE(
        invalid(failureOf(pngFile({ihdr, pngChunk("acTL", {0, 0, 0, 2}), full, idat, iend}))));

    // A first frame control of no area that disposes to the background clears nothing.
    std::optional<Image> emptyFirst = PngDecoder().decode(pngFile(
        {ihdr, actl, fctl({0, 0, 2, 2, 0, 0, 1, 0}), idat, fctl({1, 1, 0, 0, 0, 0, 0, 1}, 1),
         testing::fdatChunk(2, zlibCompress({0, 5})), iend}));
    ASSERT_TRUE(emptyFirst);
    ASSERT_EQ(emptyFirst->numFrames(), 2);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(emptyFirst->frame(1).getPixel(x, 2).r(), 9) << x;

    // A frame whose data is damaged is left out; the next is drawn onto the last one added.
    Bytes broken = zlibCompress(withFilterBytes(Bytes(4, 5), 2));
    broken.resize(broken.size() / 2);
    const Bytes threeFrames =
        pngFile({ihdr, pngChunk("acTL", actlData(3)), full, idat, fctl({2, 2, 0, 0}, 1),
                 testing::fdatChunk(2, broken), fctl({1, 1, 3, 3}, 3),
                 testing::fdatChunk(4, zlibCompress({0, 77})), iend});
    std::optional<Image> skipped = PngDecoder().decode(threeFrames);
    ASSERT_TRUE(skipped);
    ASSERT_EQ(skipped->numFrames(), 2);
    EXPECT_EQ(skipped->frame(1).getPixel(0, 0).r(), 9);
    EXPECT_EQ(skipped->frame(1).getPixel(3, 3).r(), 77);
}

TEST(PngAnimation, IndexedAnimation) {
    using testing::actlData;
    using testing::fctlData;
    using testing::ihdrData;
    using testing::pngChunk;
    using testing::pngFile;
    using testing::zlibCompress;
    // 1-bit indexed, 8 x 2, entries: 0 = (10, 20, 30), 1 = (200, 100, 50, alpha 128); bKGD
    // index 0 is the background that dispose "background" fills with.
    const Bytes file = pngFile({
        pngChunk("IHDR", ihdrData(8, 2, 1, 3)),
        pngChunk("PLTE", {10, 20, 30, 200, 100, 50}),
        pngChunk("tRNS", {255, 128}),
        pngChunk("bKGD", {0}),
        pngChunk("acTL", actlData(3)),
        pngChunk("fcTL", fctlData(0, {8, 2, 0, 0, 0, 0, 0, 0})),
        pngChunk("IDAT", zlibCompress({0, 0b10101010, 0, 0b11110000})),
        pngChunk("fcTL", fctlData(1, {2, 1, 4, 1, 0, 0, 1, 0})),
        testing::fdatChunk(2, zlibCompress({0, 0b11000000})),
        pngChunk("fcTL", fctlData(3, {1, 1, 0, 0, 0, 0, 0, 0})),
        testing::fdatChunk(4, zlibCompress({0, 0b00000000})),
        pngChunk("IEND", {}),
    });
    std::optional<Image> image = PngDecoder().decode(file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->numFrames(), 3);
    // The first frame takes its palette's depth and channels: 8-bit RGBA, not 1-bit.
    EXPECT_EQ(image->format(), Format::uint8);
    EXPECT_FALSE(image->hasPalette());
    EXPECT_EQ(image->numChannels(), 4);
    EXPECT_TRUE(image->getPixel(0, 0).equalsList({200, 100, 50, 128}));
    EXPECT_TRUE(image->getPixel(1, 0).equalsList({10, 20, 30, 255}));
    // Frame 1 drew two opaque-index-1 pixels... with source blend at (4, 1).
    EXPECT_TRUE(image->frame(1).getPixel(4, 1).equalsList({200, 100, 50, 128}));
    EXPECT_TRUE(image->frame(1).getPixel(5, 1).equalsList({200, 100, 50, 128}));
    EXPECT_TRUE(image->frame(1).getPixel(6, 1).equalsList({10, 20, 30, 255}));
    // Frame 1 disposes to the background: frame 2 has its rectangle in bKGD's colour.
    EXPECT_TRUE(image->frame(2).getPixel(4, 1).equalsList({10, 20, 30, 255}));
    EXPECT_TRUE(image->frame(2).getPixel(0, 0).equalsList({10, 20, 30, 255}));
    EXPECT_TRUE(image->frame(2).getPixel(2, 0).equalsList({200, 100, 50, 128}));
}

// A real encoder's files: apngasm crops frames to what changed and picks its own dispose and
// blend operations; every composed canvas must equal the frame it was made from.
TEST(PngAnimation, ApngasmFilesComposeToTheirFrames) {
    if (!test::haveTool("apngasm")) FAIL() << "apngasm is not installed";
    const test::ScratchDir dir("apngasm");
    std::mt19937 rng(5);
    const uint32_t W = 24, H = 18;
    std::vector<Bytes> frames;
    Bytes canvas = randomPixels(rng, W, H, true);
    // Encoders may store any colour under alpha 0; keep those pixels black.
    for (size_t i = 0; i < canvas.size(); i += 4) {
        if (canvas[i + 3] == 0) canvas[i] = canvas[i + 1] = canvas[i + 2] = 0;
    }
    for (int i = 0; i < 6; ++i) {
        // Each frame changes a rectangle of the one before (some pixels to transparent).
        const uint32_t x0 = rng() % W, y0 = rng() % H, x1 = x0 + rng() % (W - x0),
                       y1 = y0 + rng() % (H - y0);
        for (uint32_t y = y0; y <= y1; ++y) {
            for (uint32_t x = x0; x <= x1; ++x) {
                uint8_t* p = &canvas[(static_cast<size_t>(y) * W + x) * 4];
                p[0] = static_cast<uint8_t>(rng());
                p[1] = static_cast<uint8_t>(i * 40);
                p[2] = 7;
                p[3] = rng() % 4 == 0 ? 0 : 255;
                if (p[3] == 0) p[0] = p[1] = p[2] = 0;
            }
        }
        frames.push_back(canvas);
    }
    std::string command = "cd '" + dir.path() + "' && apngasm out.png";
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string name = "f" + std::to_string(i) + ".png";
        test::writeFile(dir.file(name), testing::simplePng(W, H, 8, 6, frames[i]));
        command += " " + name;
    }
    for (const char* options : {" -kc -z0", " -z0"}) {  // RGBA kept, and the encoder's choice
        ASSERT_TRUE(test::runQuietly(command + options));
        const Bytes file = test::readFile(dir.file("out.png"));
        std::optional<Image> image = PngDecoder().decode(file);
        ASSERT_TRUE(image) << options;
        ASSERT_EQ(image->numFrames(), static_cast<int>(frames.size())) << options;
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(rgbaDifference(image->frame(static_cast<int>(i)), frames[i]), "")
                << options << " frame " << i;
        }
    }
}

}  // namespace
}  // namespace codec
