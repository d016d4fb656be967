/*
 * Checks the BMP decoder on small bitmaps that are built in memory, so each expected value can be
 * worked out by hand from the bytes beside it. A case describes a header, colour table and pixel
 * bytes; these become a file, the file is decoded, and the outcome is flattened into plain numbers
 * or an error text. The first table covers files that must decode, the second files that must not,
 * and a last test covers the quick check of a file's opening bytes.
 */
#include "formats/bmp_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmp/bmp_test_util.h"
#include "support/decoded_samples.h"
#include "support/expect_failure.h"
#include "util/image_exception.h"

namespace codec {
namespace {

using testing::bmpFile;
using testing::Bytes;
using testing::DibHeader;

// Holds one decode outcome in three forms. With `image` true the other fields describe the
// picture; with `image` false, an empty `failure` means the decoder returned nothing, and a filled
// one carries the exception's message.
struct Decoded {
    bool image = false;
    int width = 0;
    int height = 0;
    Format format = Format::uint8;
    int channels = 0;
    bool palette = false;
    std::vector<int> values;
    std::string failure;
};

// Turns an ImageException into text so that table cases can compare it. Any other exception type
// passes through and fails the running test.
Decoded decodeBmp(const Bytes& file, int64_t maxPixels = Decoder::defaultMaxPixels) {
    Decoded d;
    try {
        BmpDecoder decoder(maxPixels);
        const std::optional<Image> image = decoder.decode(file);
        // Returning nothing leaves `failure` empty, which keeps this outcome apart from a thrown
        // error.
        if (!image) return d;
        d.image = true;
        d.width = image->width();
        d.height = image->height();
        d.format = image->format();
        d.channels = image->numChannels();
        d.palette = image->hasPalette();
        // For an image with a palette these are the looked-up colours, not the indices: index 1 in
        // a table of 0x000000, 0xFFFFFF gives 255, 255, 255.
        d.values = test::channelValues(*image);
    } catch (const ImageException& e) {
        d.failure = e.message();
    }
    return d;
}

// Fields not passed here keep their defaults, notably a colour count and an image size of 0.
DibHeader header(uint32_t headerSize, int32_t width, int32_t height, uint32_t bits,
                 uint32_t compression = 0) {
    DibHeader h;
    h.headerSize = headerSize;
    h.width = width;
    h.height = height;
    h.bitsPerPixel = bits;
    h.compression = compression;
    return h;
}

// The flag matters for a 40-byte header, where dib() writes masks only when it is set. Longer
// headers get masks either way, so there this call just replaces the default ones, for example to
// put 0 in the alpha place.
DibHeader withMasks(DibHeader h, std::vector<uint32_t> masks) {
    h.masks = std::move(masks);
    h.withMasks = true;
    return h;
}

TEST(BmpDecoder, PixelForms) {
    struct Case {
        const char* name;
        DibHeader header;
        std::vector<uint32_t> palette;
        Bytes pixels;
        Format format;
        int channels;
        bool palette8;
        std::vector<int> values;
    };
    // Entries read as 0xRRGGBB. Written low byte first, they land in the file as blue, green, red,
    // 0.
    const std::vector<uint32_t> grey4 = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};
    // Two pixels whose fourth bytes are 40 and 80. The 32-bit cases without bitfields share these
    // bytes, so a different alpha in their results can come only from the header.
    const Bytes bgra = {10, 20, 30, 40, 50, 60, 70, 80};
    // Stored rows are padded to 4 bytes and run bottom-up unless the height is negative: in the
    // first case 6 bytes of pixels take 8, and the output starts with 9, 8, 7 from the second
    // stored row. Channels narrower than 8 bits are scaled to 0..255 and truncated: 0x4210 holds
    // 16 in each 5-bit field, and 16 * 255 / 31 gives 131; in 5-6-5, 0x0400 holds green 32, and 32
    // * 255 / 63 gives 129.
    const std::vector<Case> cases = {
        {"24 bits, bottom-up",
         header(40, 2, 2, 24),
         {},
         {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0},
         Format::uint8,
         3,
         false,
         {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}},
        {"24 bits, top-down",
         header(40, 1, -2, 24),
         {},
         {1, 2, 3, 0, 4, 5, 6, 0},
         Format::uint8,
         3,
         false,
         {3, 2, 1, 6, 5, 4}},
        {"32 bits, 40-byte header: opaque",
         header(40, 2, 1, 32),
         {},
         bgra,
         Format::uint8,
         4,
         false,
         {30, 20, 10, 255, 70, 60, 50, 255}},
        {"32 bits, 108-byte header: fourth byte is alpha",
         header(108, 2, 1, 32),
         {},
         bgra,
         Format::uint8,
         4,
         false,
         {30, 20, 10, 40, 70, 60, 50, 80}},
        {"32 bits, 108-byte header without alpha mask: opaque",
         withMasks(header(108, 2, 1, 32), {0xFF0000, 0xFF00, 0xFF, 0}),
         {},
         bgra,
         Format::uint8,
         4,
         false,
         {30, 20, 10, 255, 70, 60, 50, 255}},
        {"32 bits, 124-byte header without alpha mask: opaque",
         withMasks(header(124, 2, 1, 32), {0xFF0000, 0xFF00, 0xFF, 0}),
         {},
         bgra,
         Format::uint8,
         4,
         false,
         {30, 20, 10, 255, 70, 60, 50, 255}},
        {"32-bit bitfields with an alpha mask",
         withMasks(header(124, 1, 1, 32, 3), {0xFF00, 0xFF0000, 0xFF000000, 0xFF}),
         {},
         {1, 2, 3, 4},
         Format::uint8,
         4,
         false,
         {2, 3, 4, 1}},
        {"16 bits without masks: 5-5-5",
         header(40, 2, 1, 16),
         {},
         {0xFF, 0x7F, 0x10, 0x42},
         Format::uint8,
         3,
         false,
         {255, 255, 255, 131, 131, 131}},
        {"16-bit bitfields 5-6-5",
         withMasks(header(40, 2, 1, 16, 3), {0xF800, 0x07E0, 0x001F}),
         {},
         {0xFF, 0xFF, 0x00, 0x04, 0, 0},
         Format::uint8,
         3,
         false,
         {255, 255, 255, 0, 129, 0}},
        {"16-bit bitfields, an empty red mask",
         withMasks(header(40, 1, 1, 16, 3), {0, 0x03E0, 0x1F}),
         {},
         {0xFF, 0x7F, 0, 0},
         Format::uint8,
         3,
         false,
         {0, 255, 255}},
        // At 8 bits or fewer the masks are read and unused; after a 40-byte header the colour
        // table starts where they stand.
        {"8-bit bitfields",
         [] {
             // The first two masks double as the colour table: 0xFF is stored as FF 00 00 00 and
             // reads as blue, 0xFF00 as green. Pixels 0 and 1 therefore give (0, 0, 255) and (0,
             // 255, 0).
             DibHeader h = withMasks(header(40, 2, 1, 8, 3), {0xFF, 0xFF00, 0xFF0000});
             // Set here because the case's own palette is empty; the loop below would leave the
             // count at 0, which stands for all 256 entries.
             h.colorCount = 2;
             return h;
         }(),
         {},
         {0, 1, 0, 0},
         Format::uint8,
         3,
         true,
         {0, 0, 255, 0, 255, 0}},
        {"4-bit alpha bitfields",
         [] {
             // Entry 0 is red and entry 1 green. The pixel byte 0x10 holds index 1 in its high
             // nibble, so green comes first.
             DibHeader h = withMasks(header(40, 2, 1, 4, 6), {0xFF0000, 0xFF00, 0xFF, 0xFF000000});
             // Keeps the table to two entries; a count of 0 would mean 16 at this depth.
             h.colorCount = 2;
             return h;
         }(),
         {},
         {0x10, 0, 0, 0},
         Format::uint4,
         3,
         true,
         {0, 255, 0, 255, 0, 0}},
        {"8 bits, colour count 0 reads 256 entries",
         header(40, 2, 1, 8),
         std::vector<uint32_t>(256, 0x102030),
         {0, 255, 0, 0},
         Format::uint8,
         3,
         true,
         {0x10, 0x20, 0x30, 0x10, 0x20, 0x30}},
        {"4 bits, high nibble first",
         header(40, 3, 1, 4),
         {0x0000FF, 0x00FF00, 0xFF0000},
         {0x12, 0x00, 0, 0},
         Format::uint4,
         3,
         true,
         {0, 255, 0, 255, 0, 0, 0, 0, 255}},
        {"2 bits: 0xE4 gives 3, 2, 1, 0",
         header(40, 4, 1, 2),
         grey4,
         {0xE4, 0, 0, 0},
         Format::uint2,
         3,
         true,
         {255, 255, 255, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0, 0, 0}},
        {"1 bit, width 10: the stride is 4",
         header(40, 10, 2, 1),
         {0x000000, 0xFFFFFF},
         {0xFF, 0xC0, 0, 0, 0x80, 0x3F, 0, 0},
         Format::uint1,
         3,
         true,
         {255, 255, 255, 0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
          0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
          255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
          255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
        {"OS/2 header: 16-bit sides, 3-byte table entries",
         header(12, 2, 1, 1),
         {0x0000FF, 0xFF0000},
         {0x40, 0, 0, 0},
         Format::uint1,
         3,
         true,
         {0, 0, 255, 255, 0, 0}},
        {"rle8: runs, literals, delta, end of line and bitmap",
         header(40, 5, 3, 8, 1),
         {0, 0x0000FF, 0x00FF00, 0xFF0000},
         // Bottom row: a run of two 1s and the literal 2 3 1 (padded); end of line; a delta of
         // (1, 1) into the top row, one 2 there; end of bitmap. The middle row stays 0.
         {2, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 1, 1, 2, 0, 1},
         Format::uint8,
         3,
         true,
         {0, 0, 0,   0, 255, 0,   0, 0,   0, 0,   0, 0, 0, 0, 0,  //
          0, 0, 0,   0, 0,   0,   0, 0,   0, 0,   0, 0, 0, 0, 0,  //
          0, 0, 255, 0, 0,   255, 0, 255, 0, 255, 0, 0, 0, 0, 255}},
        {"rle4: alternating nibbles and a padded literal",
         header(40, 6, 1, 4, 2),
         {0, 0x0000FF, 0x00FF00},
         {3, 0x12, 0, 3, 0x21, 0x20, 0, 1},
         Format::uint4,
         3,
         true,
         {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 255, 0}},
    };
    // Each case is built, decoded and compared in full, with its name attached to any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A short table is declared by its colour count.
        DibHeader h = c.header;
        // A full table keeps the count at 0, so the decoder has to derive 256 from 8 bits by
        // itself, while 3 entries at 4 bits are declared as 3. The shift starts from size_t
        // because the depth reaches 32, too far for a 32-bit int.
        if (h.colorCount == 0 && c.palette.size() < (size_t{1} << h.bitsPerPixel)) {
            h.colorCount = static_cast<uint32_t>(c.palette.size());
        }
        const Decoded d = decodeBmp(bmpFile(h, c.palette, c.pixels));
        // Stops the whole test at the first case that fails to decode, since the comparisons below
        // need an image; the decoder's message is printed with it.
        ASSERT_TRUE(d.image) << d.failure;
        EXPECT_EQ(d.width, c.header.width);
        // A negative height only marks top-down rows, so -2 must come out as 2.
        EXPECT_EQ(d.height, std::abs(c.header.height));
        EXPECT_EQ(d.format, c.format);
        EXPECT_EQ(d.channels, c.channels);
        // `palette8` says whether a palette is expected at any depth; it is true for the 1-, 2-
        // and 4-bit cases as well.
        EXPECT_EQ(d.palette, c.palette8);
        EXPECT_EQ(d.values, c.values);
    }
}

// Files that must give no image, either quietly or with a given message. No colour count is filled
// in here, so each header goes out just as it is written.
TEST(BmpDecoder, MalformedFiles) {
    const Bytes rgb = {1, 2, 3, 0};
    struct Case {
        const char* name;
        Bytes file;
        std::string failure;  // empty: no image; "Invalid image data: " is matched as a prefix
    };
    Bytes cutHeader = bmpFile(header(40, 1, 1, 24), {}, rgb);
    // Leaves the 14-byte file header and 16 bytes of the bitmap header, which ends right before
    // the compression field although the header still declares 40 bytes.
    cutHeader.resize(30);
    // The colour count sits at offsets 32 to 35 of the bitmap header, and 14 skips the file header
    // before it.
    Bytes hugeTable = bmpFile(header(40, 1, 1, 8), {0}, {0, 0, 0, 0});
    hugeTable[14 + 32] = 0xF0;  // colour count 0xF0000001
    // This is the top byte of the little-endian count, so the table claims billions of entries in
    // a file of a few dozen bytes.
    hugeTable[14 + 35] = 0xF0;
    // Sizes are picked to sit just past a limit: a 2 x 2 image at 24 bits needs 16 pixel bytes and
    // gets 15. The 20000 x 20000 case also lacks nearly all its pixels, yet expects the size
    // message, so the limit must be tested before the amount of data. The short rle8 stream ends
    // on a run count with no value after it.
    const std::vector<Case> cases = {
        {"width 0", bmpFile(header(40, 0, 1, 24), {}, rgb), ""},
        {"height 0", bmpFile(header(40, 1, 0, 24), {}, rgb), ""},
        {"compression 14", bmpFile(header(40, 1, 1, 24, 14), {}, rgb),
         "Unsupported BMP compression type: 14"},
        {"one byte short", bmpFile(header(40, 2, 2, 24), {}, Bytes(15, 0)), "Truncated BMP data"},
        {"pixel offset past the end", bmpFile(header(40, 1, 1, 24), {}, rgb, 4000),
         "Truncated BMP data"},
        {"negative pixel offset", bmpFile(header(40, 1, 1, 24), {}, rgb, 0xFFFFFFF0),
         "Invalid image data: "},
        {"header cut short", cutHeader, "Invalid image data: "},
        {"colour table past the data", hugeTable, "Invalid image data: "},
        {"32 bits with alpha bitfields",
         bmpFile(withMasks(header(40, 1, 1, 32, 6), {0xFF0000, 0xFF00, 0xFF, 0xFF000000}), {},
                 Bytes(4, 0)),
         "Unsupported bitsPerPixel (32) or compression (BmpCompression.alphaBitfields)."},
        {"a jpeg inside", bmpFile(header(40, 1, 1, 24, 4), {}, rgb),
         "Unsupported bitsPerPixel (24) or compression (BmpCompression.jpeg)."},
        {"rle8 at 24 bits", bmpFile(header(40, 1, 1, 24, 1), {}, rgb),
         "Unsupported bitsPerPixel (24) or compression (BmpCompression.rle8)."},
        {"depth 3", bmpFile(header(40, 1, 1, 3), std::vector<uint32_t>(8, 0), rgb),
         "Unsupported bitsPerPixel (3) or compression (BmpCompression.none)."},
        {"rle8 that ends early",
         bmpFile(header(40, 4, 2, 8, 1), std::vector<uint32_t>(256, 0), {4, 0, 0, 0, 2}),
         "Truncated BMP data"},
        {"over the pixel limit", bmpFile(header(40, 20000, -20000, 24), {}, rgb),
         "Image dimensions 20000x20000 exceed the maximum of 268435456 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decodeBmp(c.file);
        EXPECT_FALSE(d.image);
        // The check above passes for a quiet refusal and for an exception alike; the message tells
        // them apart.
        test::expectMessage(d.failure, c.failure);
    }
}

TEST(BmpDecoder, ContentTest) {
    const Bytes good = bmpFile(header(40, 1, 1, 24), {}, {1, 2, 3, 0});
    Bytes badSize = good;
    // Offset 14 is the low byte of the bitmap header's size. As 40 fits in that byte, this makes
    // the size 125, one above the 124-byte header.
    badSize[14] = 125;
    Bytes smallSize = good;
    // One below the smallest header used here, 12 bytes.
    smallSize[14] = 11;
    BmpDecoder decoder;
    EXPECT_TRUE(decoder.isValidFile(good));
    EXPECT_FALSE(decoder.isValidFile(badSize));
    EXPECT_FALSE(decoder.isValidFile(smallSize));
    // Seventeen bytes end inside the four-byte size field, so it cannot be read whole.
    EXPECT_FALSE(decoder.isValidFile(Bytes(good.begin(), good.begin() + 17)));
    // This decoder has only probed files and decoded none, so the frame it returns must carry no
    // pixel data.
    EXPECT_FALSE(decoder.decodeFrame(0)->data());
}

}  // namespace
}  // namespace codec
