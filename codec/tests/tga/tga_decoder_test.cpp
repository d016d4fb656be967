/*
 * Feeds TGA bytes built in memory to TgaDecoder and compares pixels, refusals and error texts with
 * fixed values. The cases take their headers mostly from mapped() or trueColour() and their bytes
 * from tgaFile(), so a case states just what differs from a 2 x 2 picture. PixelForms holds files
 * that decode, RejectsAndFails those that give no image or throw. The two meet at run-length data
 * that ends early: cut between pixels it can still decode with zeros, cut inside a pixel it fails.
 */
#include "formats/tga_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/decoded_samples.h"
#include "support/expect_failure.h"
#include "tga/tga_test_util.h"
#include "util/image_exception.h"

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;

using testing::mapped;
using testing::tgaFile;
using testing::TgaHeader;
using testing::trueColour;

// Flags follow the TGA descriptor byte: the low four bits count alpha bits, 0x20 makes the first
// stored row the top one and 0x10 runs rows from right to left. With 0x30 the stored pixels 1 2 3
// and 4 5 6 come out as 6 5 4, 3 2 1 in the top row.
TEST(TgaDecoder, PixelForms) {
    struct Case {
        const char* name;
        TgaHeader header;
        Bytes map;
        Bytes pixels;
        int channels;
        bool palette;
        std::vector<int> values;  // channel values, top row first
    };
    // Four 24-bit pixels (blue, green, red) in file order.
    const Bytes bgr = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Map indices count from the header's first index: with mapFirst 3 and two entries, stored 3
    // and 4 pick those entries and 0, which lies before the map, gives black. A packet byte with
    // its top bit set repeats one value, so 0x83 is a run of 3 + 1 pixels; 0x03 is followed by
    // four separate ones.
    const std::vector<Case> cases = {
        {"24 bits, bottom-left origin",
         trueColour(2, 24),
         {},
         bgr,
         3,
         false,
         {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}},
        {"24 bits, top-left origin",
         trueColour(2, 24, 0x20),
         {},
         bgr,
         3,
         false,
         {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}},
        {"24 bits, top-right origin",
         trueColour(2, 24, 0x30),
         {},
         bgr,
         3,
         false,
         {6, 5, 4, 3, 2, 1, 12, 11, 10, 9, 8, 7}},
        {"32 bits keep their alpha",
         trueColour(2, 32, 0x28, 2, 1),
         {},
         {1, 2, 3, 4, 5, 6, 7, 8},
         4,
         false,
         {3, 2, 1, 4, 7, 6, 5, 8}},
        {"16 bits with an attribute bit: set is opaque",
         trueColour(2, 16, 0x21, 2, 1),
         {},
         {0xFF, 0xFF, 0xFF, 0x7F},
         4,
         false,
         {255, 255, 255, 255, 255, 255, 255, 0}},
        {"16 bits without alpha bits are opaque",
         trueColour(2, 16, 0x20, 2, 1),
         {},
         {0x00, 0x80, 0x10, 0x42},
         3,
         false,
         {0, 0, 0, 132, 132, 132}},
        {"colour map from its first index",
         mapped(1, 24, 2, 3),
         {1, 2, 3, 4, 5, 6},
         {3, 4, 0, 4},
         3,
         true,
         {0, 0, 0, 6, 5, 4, 3, 2, 1, 6, 5, 4}},
        {"32-bit colour map keeps alpha",
         mapped(1, 32, 1),
         {1, 2, 3, 128},
         {0, 0, 0, 0},
         4,
         true,
         {3, 2, 1, 128, 3, 2, 1, 128, 3, 2, 1, 128, 3, 2, 1, 128}},
        {"run-length colour map keeps alpha",
         mapped(9, 32, 1),
         {1, 2, 3, 128},
         {0x83, 0},
         4,
         true,
         {3, 2, 1, 128, 3, 2, 1, 128, 3, 2, 1, 128, 3, 2, 1, 128}},
        // Indices stored in 16 or 24 bits, little-endian; one past the map's 256 entries is 0.
        {"16-bit indices",
         [] {
             // mapped() sets one-byte indices, so the depth is changed afterwards. The stored
             // indices are 2, 257, 1 and 0; 257 shows entry 0, hence the 3 2 1 that ends the
             // bottom row.
             TgaHeader h = mapped(1, 24, 3);
             h.depth = 16;
             return h;
         }(),
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {2, 0, 1, 1, 1, 0, 0, 0},
         3,
         true,
         {6, 5, 4, 3, 2, 1, 9, 8, 7, 3, 2, 1}},
        {"run-length 24-bit indices",
         [] {
             // The run gives index 1 twice, the green 0x03E0; the raw pixels are indices 0 and
             // 256, both the red 0x7C00. Rows are stored bottom up, so red ends on top.
             TgaHeader h = mapped(9, 16, 2);
             h.depth = 24;
             return h;
         }(),
         {0x00, 0x7C, 0xE0, 0x03},
         {0x81, 1, 0, 0, 0x01, 0, 0, 0, 0, 1, 0},
         3,
         true,
         {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0}},
        {"run and raw packets cross rows",
         trueColour(10, 24),
         {},
         {0x82, 1, 2, 3, 0x00, 4, 5, 6},
         3,
         false,
         {3, 2, 1, 6, 5, 4, 3, 2, 1, 3, 2, 1}},
        {"run-length data that ends early leaves zeros",
         trueColour(10, 24, 0x20),
         {},
         {0x81, 1, 2, 3},
         3,
         false,
         {3, 2, 1, 3, 2, 1, 0, 0, 0, 0, 0, 0}},
        {"run-length data that ends between raw pixels leaves zeros",
         trueColour(10, 24, 0x20),
         {},
         {0x03, 1, 2, 3, 4, 5, 6},
         3,
         false,
         {3, 2, 1, 6, 5, 4, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TgaDecoder decoder;
        std::optional<Image> image;
        try {
            image = decoder.decode(tgaFile(c.header, c.map, c.pixels));
        } catch (const ImageException& e) {
            ADD_FAILURE() << e.message();
        }
        // A caught exception leaves the optional empty, so this stops the test before the image is
        // dereferenced; the cases after it do not run.
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.header.width);
        EXPECT_EQ(image->height(), c.header.height);
        EXPECT_EQ(image->numChannels(), c.channels);
        EXPECT_EQ(image->hasPalette(), c.palette);
        EXPECT_EQ(test::channelValues(*image), c.values);
    }
}

// Keeps two answers apart: isValidFile() may accept a file for which decode() still gives no
// image, as with greyscale or width 0, or throws.
TEST(TgaDecoder, RejectsAndFails) {
    struct Case {
        const char* name;
        Bytes file;
        bool accepted;
        std::string failure;  // empty: no image; a text ending in ": " is a prefix
    };
    // Run-length data is too short when even full packets could not cover the image: 200 x 200
    // pixels of 32 bits take 313 packets of 5 bytes, and the case has 5 bytes in all. A 2 x 2
    // picture needs one packet, so 0x01, 1, 2, 3, 4, 5 is long enough and fails on its second
    // pixel instead.
    const std::vector<Case> cases = {
        {"17 bytes", Bytes(17, 0), false, ""},
        {"a colour map on a true-colour type", tgaFile(mapped(2, 24, 1), {1, 2, 3}, {}), false, ""},
        {"pixel depth 15", tgaFile(trueColour(2, 15), {}, {}), false, ""},
        {"257 map entries", tgaFile(mapped(1, 24, 257), {}, {}), false, ""},
        {"greyscale", tgaFile(trueColour(3, 8), {}, Bytes(4, 0)), true, ""},
        {"width 0", tgaFile(trueColour(2, 24, 0, 0, 2), {}, {}), true, ""},
        {"pixels one byte short", tgaFile(trueColour(2, 24), {}, Bytes(11, 0)), true,
         "Invalid image data: "},
        {"a run-length pixel cut short", tgaFile(trueColour(10, 24), {}, {0x83, 1, 2}), true,
         "Invalid image data: "},
        // Data that ends inside a pixel value fails, where it could have covered the image.
        {"a raw pixel cut short", tgaFile(trueColour(10, 24), {}, {0x01, 1, 2, 3, 4, 5}), true,
         "Invalid image data: TGA pixel past the end of the data"},
        {"a run packet without its value", tgaFile(trueColour(10, 24), {}, {0x00, 1, 2, 3, 0x83}),
         true, "Invalid image data: TGA pixel past the end of the data"},
        // A packet gives at most 128 pixels: 129 need two packets of at least 4 bytes each.
        {"run-length data one byte short of covering the image",
         tgaFile(trueColour(10, 24, 0, 129, 1), {}, {0xFF, 1, 2, 3, 0x80, 4, 5}), true,
         "Invalid image data: TGA pixel data ends before the last row"},
        {"run-length data far too short for the image",
         tgaFile(trueColour(10, 32, 0, 200, 200), {}, {0xFF, 1, 2, 3, 4}), true,
         "Invalid image data: TGA pixel data ends before the last row"},
        {"over the pixel limit", tgaFile(trueColour(2, 24, 0, 20000, 20000), {}, {}), true,
         "Image dimensions 20000x20000 exceed the maximum of 268435456 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TgaDecoder probe;
        EXPECT_EQ(probe.isValidFile(c.file), c.accepted);
        // Decodes with a fresh decoder, so the result does not lean on state left by
        // isValidFile().
        test::expectDecodeFailure([&] { return TgaDecoder().decode(c.file); }, c.failure);
    }
}

TEST(TgaDecoder, ImageTypeTextForm) {
    EXPECT_EQ(toString(TgaImageType::none), "TgaImageType.none");
    EXPECT_EQ(toString(TgaImageType::reserved8), "TgaImageType.reserved8");
    EXPECT_EQ(toString(TgaImageType::paletteRle), "TgaImageType.paletteRle");
    EXPECT_EQ(toString(TgaImageType::grayRle), "TgaImageType.grayRle");
}

}  // namespace
}  // namespace codec
