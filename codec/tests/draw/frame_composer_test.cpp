/*
 * Tests how the next animation frame is built on a canvas that still shows the previous one. The
 * previous frame's rectangle is disposed of first, and only then is the new frame drawn, so a
 * pixel covered by both shows the new frame's result. One-row images keep each canvas readable as
 * a short list of numbers.
 */
#include "draw/frame_composer.h"

#include <gtest/gtest.h>

#include <vector>

#include "image/image.h"

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;

// A value of 0 stands for a fully transparent pixel.
Image rgbaRow(const Bytes& values) {  // one channel value per pixel, alpha 255 (0 for value 0)
    Image image(static_cast<int>(values.size()), 1, {.numChannels = 4});
    for (size_t i = 0; i < values.size(); ++i) {
        const uint8_t v = values[i];
        image.setPixel(static_cast<int64_t>(i), 0, ColorRgba8(v, v, v, v == 0 ? 0 : 255));
    }
    return image;
}

Bytes reds(const Image& image) {
    Bytes out;
    for (int x = 0; x < image.width(); ++x) {
        out.push_back(static_cast<uint8_t>(image.getPixel(x, 0).r()));
    }
    return out;
}

TEST(FrameComposer, DisposalOfThePreviousRectangleThenBlend) {
    struct Case {
        const char* name;
        FrameDisposal disposal;
        FrameBlend blend;
        Bytes frame;  // drawn at x = 2
        Bytes expected;
    };
    const Case cases[] = {
        {"none", FrameDisposal::none, FrameBlend::source, {9}, {5, 5, 9, 5}},
        {"background without a colour",
         FrameDisposal::background,
         FrameBlend::source,
         {9},
         {5, 0, 9, 5}},
        {"previous", FrameDisposal::previous, FrameBlend::source, {9}, {5, 7, 9, 5}},
        {"over keeps what a transparent pixel covers",
         FrameDisposal::none,
         FrameBlend::over,
         {0, 9},
         {5, 5, 5, 9}},
        {"source replaces it", FrameDisposal::none, FrameBlend::source, {0, 9}, {5, 5, 0, 9}},
        {"past the canvas's edge",
         FrameDisposal::none,
         FrameBlend::source,
         {9, 9, 9},
         {5, 5, 9, 9}},
    };
    // The canvas starts at 5 everywhere and the older one holds 7, so each result shows where a
    // pixel came from.
    const Image last = rgbaRow({5, 5, 5, 5});
    const Image older = rgbaRow({7, 7, 7, 7});
    for (const Case& c : cases) {
        Image canvas = Image::from(last, true);
        // Background disposal clears x = 1 and 2 to 0, then 9 lands on x = 2, giving 5, 0, 9, 5.
        // Restoring puts 7 in both places first, giving 5, 7, 9, 5.
        composeFrame(canvas, &older, rgbaRow(c.frame),
                     {.previous = {1, 0, 2, 1},  // the previous frame covered x = 1, 2
                      .previousDisposal = c.disposal,
                      .x = 2,
                      .blend = c.blend});
        EXPECT_EQ(reds(canvas), c.expected) << c.name;
        // Composing changes the canvas itself and adds no frame to it.
        EXPECT_EQ(canvas.numFrames(), 1) << c.name;
    }
    // Without an older canvas a restore leaves the rectangle as it is.
    Image kept = Image::from(last, true);
    composeFrame(kept, nullptr, rgbaRow({9}),
                 {.previous = {0, 0, 4, 1}, .previousDisposal = FrameDisposal::previous, .x = 3});
    EXPECT_EQ(reds(kept), (Bytes{5, 5, 5, 9}));
}

TEST(FrameComposer, IndexedCanvasCopiesOpaqueIndices) {
    auto palette = std::make_shared<PaletteUint8>(4, 4);
    // Index 2 is the only transparent entry.
    for (int i = 0; i < 4; ++i) palette->setRgba(i, i * 10, 0, 0, i == 2 ? 0 : 255);
    Image last(4, 1, {.palette = palette});
    for (int x = 0; x < 4; ++x) last.data()->row(0)[x] = 1;
    Image frame(3, 1, {.palette = palette});
    const Bytes indices = {2, 3, 200};  // transparent, opaque, outside the palette
    std::copy(indices.begin(), indices.end(), frame.data()->row(0));
    Image canvas = Image::from(last, true);
    // Disposal writes index 0 at x = 0. Of the frame's indices, 2 is transparent and 200 has no
    // entry in the four-colour palette, so both leave the 1 below; only 3 is copied, to x = 2.
    composeFrame(canvas, nullptr, frame,
                 {.previous = {0, 0, 1, 1},
                  .previousDisposal = FrameDisposal::background,
                  .background = ColorUint8::fromList({0}),
                  .x = 1,
                  .blend = FrameBlend::over,
                  .indexed = true});
    const uint8_t* row = canvas.data()->row(0);
    EXPECT_EQ(Bytes(row, row + 4), (Bytes{0, 1, 3, 1}));
}

}  // namespace
}  // namespace codec
