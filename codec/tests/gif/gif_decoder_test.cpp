/*
 * Builds small GIF files byte by byte with the helpers of gif_test_util.h, decodes them and
 * compares colour indices, sizes, timings and error texts with values worked out by hand. Still
 * images are checked first, then files that yield no image or throw, then the extensions, the
 * pixel budget and the drawing of animation frames. Most checks compare indices rather than
 * colours, so a wrong row order or disposal shows up directly. A decode has two kinds of failure
 * here: an empty optional and an ImageException with a fixed message.
 */
#include "formats/gif_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gif/gif_test_util.h"
#include "support/expect_failure.h"
#include "util/image_exception.h"

namespace codec {
namespace {

using namespace codec::testing;

// The trailer byte that closes a GIF file.
const Bytes kTrailer = {0x3B};

// Reads one byte per pixel straight from the stored rows, so it gives palette indices, not
// colours, and suits images that keep one index per byte. Going row by row means nothing is
// assumed about how rows follow each other in memory.
Bytes indicesOf(const Image& image) {
    Bytes out;
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t* row = image.data()->row(y);
        out.insert(out.end(), row, row + image.width());
    }
    return out;
}

// Decodes with the default pixel limit and hands back the exception's message, so a test can
// compare the whole text.
std::string failureOf(const Bytes& bytes) {
    return test::failureMessage([&] { GifDecoder().decode(bytes); });
}

TEST(GifDecoder, ContentTest) {
    // Six bytes of signature, seven of screen descriptor and a table of two 3-byte entries: 19
    // bytes and no frame. That this is valid shows that the check needs no image data.
    const Bytes good = gifHeader(2, 2, 1);
    struct Case {
        const char* name;
        Bytes bytes;
        bool valid;
    };
    // The cuts sit one byte short of a boundary: 12 of the 13 bytes before the table, and 18 of
    // the 19 with it. The valid cases are thus the shortest ones possible for this table size.
    const Case cases[] = {
        {"89a", good, true},
        {"87a", gifHeader(2, 2, 1, 0, "GIF87a"), true},
        {"other version", gifHeader(2, 2, 1, 0, "GIF88a"), false},
        {"screen descriptor cut short", Bytes(good.begin(), good.begin() + 12), false},
        {"global table cut short", Bytes(good.begin(), good.end() - 1), false},
        {"signature only", Bytes(good.begin(), good.begin() + 6), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(GifDecoder().isValidFile(c.bytes), c.valid) << c.name;
}

TEST(GifDecoder, StillFrames) {
    struct Case {
        const char* name;
        Bytes file;
        int width, height;
        Bytes indices;
    };
    const Bytes px = {0, 1, 2, 3, 3, 2, 1, 0};
    // Interlaced rows in pass order for 1 x 8: 0, 4, 2, 6, 1, 3, 5, 7.
    const Bytes passOrder = {10, 14, 12, 16, 11, 13, 15, 17};
    // In the interlaced case each value is 10 plus its row, so the sorted result proves that rows
    // went back to their places, counted from the frame's top and not the screen's. Values up to
    // 17 need code size 5 and a table of 32 entries. For code sizes of 12 and more imageBlock
    // writes two 0xFF bytes in place of real codes, and the image still comes out, filled with 0.
    // Data that stops early also leaves 0 in the pixels not reached: six of eight codes give two
    // trailing zeros.
    const Case cases[] = {
        {"smaller than the screen, offset ignored",
         concat({gifHeader(10, 10, 2),
                 imageBlock({.x = 3, .y = 4, .width = 4, .height = 2, .indices = px}), kTrailer}),
         4, 2, px},
        {"interlaced at y > 0",
         concat({gifHeader(1, 20, 5),
                 imageBlock({.x = 0,
                             .y = 5,
                             .width = 1,
                             .height = 8,
                             .indices = passOrder,
                             .codeSize = 5,
                             .interlaced = true}),
                 kTrailer}),
         1,
         8,
         {10, 11, 12, 13, 14, 15, 16, 17}},
        {"code size 12: all index 0",
         concat(
             {gifHeader(2, 2, 2), imageBlock({.width = 2, .height = 2, .codeSize = 12}), kTrailer}),
         2,
         2,
         {0, 0, 0, 0}},
        {"code size 255: all index 0",
         concat({gifHeader(2, 2, 2), imageBlock({.width = 2, .height = 2, .codeSize = 255}),
                 kTrailer}),
         2,
         2,
         {0, 0, 0, 0}},
        {"an early end code keeps the part of the last row",
         concat({gifHeader(4, 2, 2),
                 imageBlock({.width = 4, .height = 2, .indices = {1, 2, 3, 1, 2, 3}}), kTrailer}),
         4,
         2,
         {1, 2, 3, 1, 2, 3, 0, 0}},
        {"a terminator before the end keeps the partial image",
         concat({gifHeader(4, 2, 2),
                 imageBlock({.width = 4, .height = 2, .indices = {3, 3, 3, 3, 2}, .end = false}),
                 kTrailer}),
         4,
         2,
         {3, 3, 3, 3, 2, 0, 0, 0}},
        {"indices beyond a local table",
         concat({gifHeader(2, 1, 3),
                 imageBlock(
                     {.width = 2, .height = 1, .indices = {1, 7}, .codeSize = 3, .localBits = 1}),
                 kTrailer}),
         2,
         1,
         {1, 7}},
    };
    for (const Case& c : cases) {
        const std::optional<Image> image = GifDecoder().decode(c.file);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->width(), c.width) << c.name;
        EXPECT_EQ(image->height(), c.height) << c.name;
        EXPECT_EQ(indicesOf(*image), c.indices) << c.name;
        // A still file has no graphic control block, so its single frame has duration 0.
        EXPECT_EQ(image->numFrames(), 1) << c.name;
        EXPECT_EQ(image->frameDuration(), 0) << c.name;
    }
    // An index beyond the palette reads colour 0.
    const std::optional<Image> beyond = GifDecoder().decode(cases[6].file);
    // The local table has two entries, 255 and 225. Pixel 1 holds index 7, which indicesOf returns
    // unchanged and only the colour lookup turns into 0; pixel 0 holds index 1 and reads 225. The
    // position 6 in cases is fixed, so a case added before it must move this number.
    EXPECT_EQ(beyond->getPixel(1, 0).r(), 0);
    EXPECT_EQ(beyond->getPixel(0, 0).r(), 225);
}

TEST(GifDecoder, NothingAndFailures) {
    const Bytes frame = imageBlock({.width = 2, .height = 2, .indices = {1, 1, 1, 1}});
    // Three ways to get no image without an exception: an empty screen, a frame of height 2 on a
    // screen of height 1, and a file with no frame at all.
    EXPECT_FALSE(GifDecoder().decode(concat({gifHeader(0, 0, 2), frame, kTrailer})));
    EXPECT_FALSE(GifDecoder().decode(concat({gifHeader(2, 1, 2), frame, kTrailer})));
    EXPECT_FALSE(GifDecoder().decode(concat({gifHeader(2, 2, 2), kTrailer})));
    // With neither a global nor a local table the indices have no colours, and this throws instead
    // of giving an empty result.
    EXPECT_EQ(failureOf(concat({gifHeader(2, 2, 0), frame, kTrailer})),
              "GIF frame without a colour table");
    // The file ends inside a sub-block, or where a sub-block's size should stand.
    const Bytes cut = concat({gifHeader(2, 2, 2), frame});
    // The image block starts with its separator, four 16-bit fields, a flag byte and the code
    // size: 1 + 8 + 1 + 1 = 11 bytes. No local table is present to add to this.
    const size_t afterCodeSize = gifHeader(2, 2, 2).size() + 11;
    // Dropping two bytes removes the terminator and the last data byte, so the sub-block is
    // shorter than its size byte says. One byte after the code size leaves a size with no data;
    // none leaves not even the size. All three differ from a proper early terminator, which keeps
    // the partial image.
    for (const size_t length : {cut.size() - 2, afterCodeSize + 1, afterCodeSize}) {
        EXPECT_EQ(failureOf(Bytes(cut.begin(), cut.begin() + static_cast<std::ptrdiff_t>(length))),
                  "Invalid image data: GIF image data ends before the last row")
            << length;
    }
    // The file is a bare header, yet the message is about size: 20000 x 20000 is 400000000 pixels,
    // over the limit, and this is reported although no frame follows.
    EXPECT_EQ(failureOf(gifHeader(20000, 20000, 1)),
              "Image dimensions 20000x20000 exceed the maximum of 268435456 pixels");
    GifDecoder decoder;
    // Frames can be asked for once startDecode has read the file. The file has one frame, so 1 is
    // the first index past the end; it and -1 give no image and do not throw.
    ASSERT_TRUE(decoder.startDecode(concat({gifHeader(2, 2, 2), frame, kTrailer})));
    EXPECT_FALSE(decoder.decodeFrame(1));
    EXPECT_FALSE(decoder.decodeFrame(-1));
}

TEST(GifDecoder, GraphicControlAndLoopCount) {
    const Bytes px = {1, 2, 3, 1};
    // The control block belongs to the image after it and must not carry over to the second one,
    // which is why two identical images follow a single block.
    const Bytes file = concat({gifHeader(2, 2, 2), netscapeLoop(3, 1, 7), graphicControl(0, 12, 2),
                               imageBlock({.width = 2, .height = 2, .indices = px}),
                               // No extension of its own: no delay, no transparency.
                               imageBlock({.width = 2, .height = 2, .indices = px}), kTrailer});
    GifDecoder decoder;
    ASSERT_TRUE(decoder.startDecode(file));
    // Points into the decoder itself, so the reads through it are done before decode runs on the
    // same decoder.
    const GifInfo* info = &*decoder.info;
    ASSERT_EQ(info->frames.size(), 2u);
    EXPECT_EQ(info->frames[0].duration, 12);
    EXPECT_EQ(info->frames[0].transparentIndex, 2);
    EXPECT_EQ(info->frames[1].duration, 0);
    EXPECT_EQ(info->frames[1].transparentIndex, -1);
    const std::optional<Image> image = decoder.decode(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->loopCount(), 7);
    // The file stores delays in hundredths of a second and the image reports milliseconds: 12
    // becomes 120.
    EXPECT_EQ(image->frameDuration(), 120);
    // Transparency is held in the palette: the first frame's gains an alpha channel with 0 at
    // index 2, while the second frame keeps a palette of its own with three channels.
    EXPECT_EQ(image->palette()->numChannels(), 4);
    EXPECT_EQ(image->palette()->getAlpha(2), 0);
    EXPECT_EQ(image->frame(1).palette()->numChannels(), 3);

    // Other sub-block bytes leave the loop count alone; a transparent index outside the table
    // is ignored.
    const Bytes other = concat({gifHeader(2, 2, 2), netscapeLoop(3, 2, 7), graphicControl(0, 0, 9),
                                imageBlock({.width = 2, .height = 2, .indices = px}), kTrailer});
    const std::optional<Image> plain = GifDecoder().decode(other);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->loopCount(), 0);
    EXPECT_EQ(plain->palette()->numChannels(), 3);
}

// The budget charges each frame with the whole 100 x 100 screen, not with its own single pixel:
// three frames cost 30000. That exact limit passes and one less throws, so the bound is inclusive.
TEST(GifDecoder, FrameBudget) {
    std::vector<Bytes> parts = {gifHeader(100, 100, 2)};
    for (int i = 0; i < 3; ++i)
        parts.push_back(imageBlock({.width = 1, .height = 1, .indices = {1}}));
    parts.push_back(kTrailer);
    const Bytes file = concat(parts);
    EXPECT_TRUE(GifDecoder(30000).decode(file));
    try {
        GifDecoder(29999).decode(file);
        ADD_FAILURE() << "no exception";
    } catch (const ImageException& e) {
        EXPECT_EQ(e.message(), "Animation frames exceed the maximum of 29999 pixels");
    }
}

// Later frames are drawn on a copy of the canvas before, after the disposal of the frame
// before them on that frame's rectangle.
TEST(GifDecoder, AnimationDisposal) {
    // The base canvas is all 1, the centre frame draws 2 and the corner frame draws 3, so each
    // pixel's value tells which frame wrote it last. The background index is 0, the default of
    // gifHeader, and no frame draws it.
    const Bytes base = {1, 1, 1, 1, 1, 1, 1, 1, 1};  // 3 x 3
    const GifFrame full{.width = 3, .height = 3, .indices = base};
    const GifFrame centre{.x = 1, .y = 1, .width = 1, .height = 1, .indices = {2}};
    const GifFrame corner{.x = 0, .y = 0, .width = 1, .height = 1, .indices = {3}};
    struct Case {
        const char* name;
        int centreDisposal;
        Bytes third;  // the canvas after the corner frame
    };
    const Case cases[] = {
        {"none", 0, {3, 1, 1, 1, 2, 1, 1, 1, 1}},
        {"background fills the centre with the background index", 2, {3, 1, 1, 1, 0, 1, 1, 1, 1}},
        {"previous restores the canvas before the centre", 3, {3, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        // A frame's disposal takes effect before the next frame is drawn. The centre's own picture
        // is therefore the same in all three cases, and just the third canvas shows the
        // difference, at position 4: kept as 2, cleared to 0 or restored to 1.
        const Bytes file = concat({gifHeader(3, 3, 2), graphicControl(1, 1), imageBlock(full),
                                   graphicControl(c.centreDisposal, 2), imageBlock(centre),
                                   graphicControl(0, 3), imageBlock(corner), kTrailer});
        const std::optional<Image> image = GifDecoder().decode(file);
        ASSERT_TRUE(image) << c.name;
        ASSERT_EQ(image->numFrames(), 3) << c.name;
        EXPECT_EQ(indicesOf(image->frame(1)), (Bytes{1, 1, 1, 1, 2, 1, 1, 1, 1})) << c.name;
        EXPECT_EQ(indicesOf(image->frame(2)), c.third) << c.name;
        EXPECT_EQ(image->frame(2).frameDuration(), 30) << c.name;
    }
    // The canvas is the first frame's rectangle: later frames sit relative to its corner. A
    // restored frame brings back the canvas as it stood before it was drawn, after the disposal
    // of the frame before (here the cleared centre), not as that frame showed it.
    {
        // The first frame starts at (1, 1) on the screen, so that offset comes off the later ones:
        // (2, 2) is the canvas centre, (1, 1) its top left and (3, 3) its bottom right. The centre
        // is cleared to 0 before the third frame draws its 3; restoring then removes the 3 but
        // leaves the centre at 0, not 2.
        const Bytes file = concat(
            {gifHeader(5, 5, 2), graphicControl(0, 1),
             imageBlock({.x = 1, .y = 1, .width = 3, .height = 3, .indices = base}),
             graphicControl(2, 1),
             imageBlock({.x = 2, .y = 2, .width = 1, .height = 1, .indices = {2}}),
             graphicControl(3, 1),
             imageBlock({.x = 1, .y = 1, .width = 1, .height = 1, .indices = {3}}),
             graphicControl(0, 1),
             imageBlock({.x = 3, .y = 3, .width = 1, .height = 1, .indices = {2}}), kTrailer});
        const std::optional<Image> image = GifDecoder().decode(file);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->numFrames(), 4);
        EXPECT_EQ(image->width(), 3);
        EXPECT_EQ(indicesOf(image->frame(1)), (Bytes{1, 1, 1, 1, 2, 1, 1, 1, 1}));
        EXPECT_EQ(indicesOf(image->frame(2)), (Bytes{3, 1, 1, 1, 0, 1, 1, 1, 1}));
        EXPECT_EQ(indicesOf(image->frame(3)), (Bytes{1, 1, 1, 1, 0, 1, 1, 1, 2}));
    }
    // A canvas remapped into a table whose transparent index has the canvas's colour stays
    // opaque: its pixels take the nearest other entry.
    {
        // The canvas is grey 40, entry 1, and the second frame makes entry 1 transparent. Entries
        // 0 and 2, grey 0 and 80, are equally near, so the check below rules out 1 instead of
        // naming the winner.
        const Bytes file = concat({gifHeader(3, 3, 2), imageBlock(full), graphicControl(0, 1, 1),
                                   imageBlock(corner), kTrailer});
        const std::optional<Image> image = GifDecoder().decode(file);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->numFrames(), 2);
        const Image& second = image->frame(1);
        const Bytes indices = indicesOf(second);
        EXPECT_EQ(indices[0], 3);
        EXPECT_NE(indices[8], 1);
        EXPECT_EQ(second.palette()->get(indices[8], 3), 255);
    }
    // A transparent pixel leaves the canvas under it; an opaque frame over the whole canvas
    // is added as decoded, with its own palette.
    const Bytes file = concat(
        {gifHeader(3, 3, 2), imageBlock(full), graphicControl(0, 0, 0),
         imageBlock({.width = 2, .height = 1, .indices = {0, 3}}),
         imageBlock({.width = 3, .height = 3, .indices = Bytes(9, 2), .localBits = 2}), kTrailer});
    const std::optional<Image> image = GifDecoder().decode(file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->numFrames(), 3);
    EXPECT_EQ(indicesOf(image->frame(1)), (Bytes{1, 3, 1, 1, 1, 1, 1, 1, 1}));
    // The local entry 2 is 255 - 60 = 195, where the global one would be 80, so this shows which
    // palette the frame carries.
    EXPECT_EQ(image->frame(2).getPixel(0, 0).r(), 195);  // its local entry 2
}

}  // namespace
}  // namespace codec
