/*
 * Assembles icon files in memory from PNG and bitmap entries and checks the frames, or the
 * failures, that IcoDecoder makes of them. The helpers nest: header fills a DibHeader, bitmapEntry
 * turns it into an entry with pixels and mask, and icoFile puts a directory before the entries.
 * Since icoFile computes sizes and offsets from the bytes it is given, a test damages an entry
 * before that call to get a consistent directory, or the finished file to get one that no longer
 * matches.
 */
#include "formats/ico_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmp/bmp_test_util.h"
#include "formats/ico/ico_info.h"
#include "png/png_test_util.h"
#include "support/decoded_samples.h"
#include "support/expect_failure.h"
#include "util/image_exception.h"

namespace codec {
namespace {

using testing::Bytes;
using testing::DibHeader;
using testing::putLe;

// An icon directory with the given entries' data placed one after another.
Bytes icoFile(const std::vector<Bytes>& entries) {
    // Reserved word 0 and type 1, which stands for an icon; the entry count follows.
    Bytes out = {0, 0, 1, 0};
    putLe(out, static_cast<uint32_t>(entries.size()), 2);
    // Data begins behind the 6-byte directory header and 16 bytes per entry, so with two entries
    // the first offset is 38.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
    for (const Bytes& e : entries) {
        // The same eight bytes go into each directory entry: sizes of 0, one plane, 32 bits. They
        // don't match the small test images, so the expected sizes and depths below have to come
        // from the entry data.
        out.insert(out.end(), {0, 0, 0, 0, 1, 0, 32, 0});
        putLe(out, static_cast<uint32_t>(e.size()), 4);
        putLe(out, offset, 4);
        offset += static_cast<uint32_t>(e.size());
    }
    for (const Bytes& e : entries) out.insert(out.end(), e.begin(), e.end());
    return out;
}

// A bitmap entry: header (stored height twice the image's), table, colour rows, mask rows.
Bytes bitmapEntry(DibHeader h, const std::vector<uint32_t>& palette, const Bytes& rows,
                  const Bytes& mask) {
    // Works on a copy, so the caller's header keeps the image's real height.
    h.height *= 2;
    Bytes out = testing::dib(h, palette);
    out.insert(out.end(), rows.begin(), rows.end());
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

// Sets four fields and leaves the others at their defaults; tests that need a colour count or a
// plane count change it afterwards.
DibHeader header(uint32_t headerSize, int32_t width, int32_t height, uint32_t bits) {
    DibHeader h;
    h.headerSize = headerSize;
    h.width = width;
    h.height = height;
    h.bitsPerPixel = bits;
    return h;
}

// Uses a fresh decoder per call, so no state passes from one file to the next.
std::optional<Image> decodeIco(const Bytes& file, int64_t maxPixels = Decoder::defaultMaxPixels) {
    IcoDecoder decoder(maxPixels);
    return decoder.decode(file);
}

TEST(IcoDecoder, BitmapEntries) {
    struct Case {
        const char* name;
        Bytes entry;
        std::vector<int> values;  // RGBA, top row first
    };
    DibHeader eight = header(40, 2, 2, 8);
    eight.colorCount = 2;
    // Rows are padded to four bytes and stored in blue, green, red order. In the first case the
    // second mask row, 0x40, has its second bit set and belongs to the top row, so the top right
    // pixel gets alpha 0. In the table case the first stored row 0, 1 is the bottom one, so the
    // output starts with entry 1, green.
    const std::vector<Case> cases = {
        // Bottom-up: the first stored mask row (its top bit set) makes the bottom-left pixel
        // transparent.
        {"24 bits with a mask",
         bitmapEntry(header(40, 2, 2, 24), {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0},
                     {0x80, 0, 0, 0, 0x40, 0, 0, 0}),
         {9, 8, 7, 255, 12, 11, 10, 0, 3, 2, 1, 0, 6, 5, 4, 255}},
        // A short colour table: the rows start right after the entries the header declares.
        {"8 bits with two table entries",
         bitmapEntry(eight, {0x0000FF, 0x00FF00}, {0, 1, 0, 0, 1, 0, 0, 0}, Bytes(8, 0)),
         {0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255}},
        {"32 bits with a 40-byte header keep alpha and read no mask",
         bitmapEntry(header(40, 1, 1, 32), {}, {1, 2, 3, 4}, {}),
         {3, 2, 1, 4}},
        {"a 108-byte header with one plane",
         bitmapEntry(header(108, 1, 1, 32), {}, {1, 2, 3, 4}, {}),
         {3, 2, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Image> image;
        try {
            image = decodeIco(icoFile({c.entry}));
        } catch (const ImageException& e) {
            // Records the message and goes on to the assertion below, which then ends the test
            // because the image is still empty.
            ADD_FAILURE() << e.message();
        }
        ASSERT_TRUE(image);
        // Even the entry with a colour table comes out as RGBA without a palette, since the mask
        // needs an alpha channel.
        EXPECT_EQ(image->numChannels(), 4);
        EXPECT_FALSE(image->hasPalette());
        EXPECT_EQ(test::channelValues(*image), c.values);
    }
}

// Frames keep their own size and channel count: the grey PNG stays at one channel beside a bitmap
// with four.
TEST(IcoDecoder, PngAndBitmapEntriesAsFrames) {
    const Bytes png = testing::simplePng(3, 1, 8, 0, {10, 20, 30});
    const Bytes bmp = bitmapEntry(header(40, 1, 1, 24), {}, {1, 2, 3, 0}, Bytes(4, 0));
    const std::optional<Image> image = decodeIco(icoFile({png, bmp}));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->numFrames(), 2);
    EXPECT_EQ(image->width(), 3);
    EXPECT_EQ(image->numChannels(), 1);
    EXPECT_EQ(image->frame(1).width(), 1);
    EXPECT_EQ(image->frame(1).numChannels(), 4);
    // The budget counts every entry, the first included: 3 + 1 pixels over a limit of 3.
    try {
        decodeIco(icoFile({png, bmp}), 3);
        ADD_FAILURE() << "no exception";
    } catch (const ImageException& e) {
        EXPECT_EQ(e.message(), "Animation frames exceed the maximum of 3 pixels");
    }
}

TEST(IcoDecoder, MalformedEntries) {
    const Bytes bmp = bitmapEntry(header(40, 2, 2, 24), {}, Bytes(16, 0), Bytes(8, 0));
    const Bytes whole = icoFile({bmp});
    Bytes outside = whole;
    // Byte 18 is the lowest byte of the offset, after 6 bytes of header and 12 of entry. It
    // changes from 22 to 255, past the end of this small file.
    outside[18] = 0xFF;  // the entry's offset past the file
    // The entry is cut before icoFile measures it, so the directory agrees with the data and the
    // failure comes from reading the mask. Cutting the finished file, as a case below does, fails
    // on the entry's bounds instead.
    Bytes maskCut = icoFile({Bytes(bmp.begin(), bmp.end() - 1)});
    DibHeader twoPlanes = header(108, 1, 1, 32);
    twoPlanes.planes = 2;
    struct Case {
        const char* name;
        Bytes file;
        std::string failure;  // empty: no image; a text ending in ": " is a prefix
    };
    // The colour rows need 16 bytes and get 10. The oversized entry has no pixel data at all, yet
    // the limit is what gets reported. Two planes are a case of no image, where the same header
    // with one plane decodes in BitmapEntries.
    const std::vector<Case> cases = {
        {"an entry outside the file", outside,
         "Invalid image data: icon entry runs past the end of the data"},
        {"a file cut inside its entry", Bytes(whole.begin(), whole.end() - 1),
         "Invalid image data: icon entry runs past the end of the data"},
        {"a mask that runs past its entry", maskCut, "Invalid image data: "},
        {"colour rows cut short",
         icoFile({bitmapEntry(header(40, 2, 2, 24), {}, Bytes(10, 0), {})}), "Truncated BMP data"},
        {"two planes and a 108-byte header", icoFile({bitmapEntry(twoPlanes, {}, Bytes(4, 0), {})}),
         ""},
        {"an entry over the pixel limit",
         icoFile({bitmapEntry(header(40, 20000, 20000, 24), {}, {}, {})}),
         "Image dimensions 20000x20000 exceed the maximum of 268435456 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::expectDecodeFailure([&] { return decodeIco(c.file); }, c.failure);
    }
}

// The text form is the type name, a dot and the enumerator's name.
TEST(IcoDecoder, TypeTextForm) {
    EXPECT_EQ(toString(IcoType::invalid), "IcoType.invalid");
    EXPECT_EQ(toString(IcoType::ico), "IcoType.ico");
    EXPECT_EQ(toString(IcoType::cur), "IcoType.cur");
}

}  // namespace
}  // namespace codec
