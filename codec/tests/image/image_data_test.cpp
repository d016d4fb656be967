/*
 * Checks the raw pixel storage: how many bytes a format and size take, where a channel lands in
 * them, and how values are fitted when they are stored. Most tests write through the setters and
 * then read either the bytes or a cursor, so layout and value rules are checked separately.
 * Palette storage holds one index per pixel and takes its maximum from the palette. Formats differ
 * in how they treat values out of range, and the tables below record which ones wrap and which
 * ones clamp.
 */
#include "image/image_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "image/channel_values.h"
#include "image/pixel.h"

namespace codec {
namespace {

using F = Format;

struct SizeCase {
    Format format;
    int width, height, channels;
    size_t rowStride, length;
};

TEST(ImageData, SizesAndStrides) {
    // A row is padded to whole bytes: three uint4 pixels of three channels are 36 bits and take 5
    // bytes, and ten uint1 pixels take 2. The length is stride times height, except that empty
    // packed storage still owns one byte while empty uint8 storage owns none.
    const SizeCase cases[] = {
        {F::uint8, 4, 2, 3, 12, 24},    {F::uint16, 4, 2, 3, 24, 48},
        {F::uint32, 4, 2, 3, 48, 96},   {F::int8, 4, 2, 3, 12, 24},
        {F::int16, 4, 2, 3, 24, 48},    {F::int32, 4, 2, 3, 48, 96},
        {F::float16, 4, 2, 3, 24, 48},  {F::float32, 4, 2, 3, 48, 96},
        {F::float64, 4, 2, 3, 96, 192}, {F::uint1, 10, 2, 1, 2, 4},
        {F::uint1, 3, 2, 3, 2, 4},      {F::uint2, 5, 3, 1, 2, 6},
        {F::uint2, 0, 0, 1, 0, 1},      {F::uint1, 0, 5, 3, 0, 1},
        {F::uint4, 3, 1, 1, 2, 2},      {F::uint4, 3, 1, 2, 3, 3},
        {F::uint4, 3, 1, 3, 5, 5},      {F::uint4, 3, 1, 4, 6, 6},
        {F::uint8, 0, 7, 3, 0, 0},      {F::uint8, 5, 5, 0, 0, 0},
    };
    for (const auto& c : cases) {
        ImageData d(c.format, c.width, c.height, c.channels);
        EXPECT_EQ(d.rowStride(), c.rowStride) << d.toString() << toString(c.format);
        EXPECT_EQ(d.length(), c.length) << d.toString();
        EXPECT_EQ(d.toUint8List().size(), c.length);
        EXPECT_EQ(d.bitsPerChannel(), formatSize(c.format));
        EXPECT_EQ(d.maxChannelValue(), static_cast<double>(formatMaxValue(c.format)));
        EXPECT_FALSE(d.hasPalette());
        for (uint8_t b : d.toUint8List()) EXPECT_EQ(b, 0);
    }
}

TEST(ImageData, PaletteStorage) {
    auto palette = std::make_shared<PaletteUint8>(256, 3);
    auto d = ImageDataUint8::withPalette(5, 5, palette);
    // The palette has three channels, but a pixel stores just its index.
    EXPECT_EQ(d.numChannels(), 1);
    EXPECT_EQ(d.length(), 25u);
    EXPECT_TRUE(d.hasPalette());
    EXPECT_EQ(d.palette(), palette.get());
    // With a palette, the red argument is stored as the index and green and blue are ignored.
    // Pixel (1, 1) is byte 1 * 5 + 1 = 6.
    d.setPixelRgb(1, 1, 7, 200, 200);
    EXPECT_EQ(d.data()[6], 7);

    auto u16 = std::make_shared<PaletteUint16>(4, 3);
    auto packed = ImageDataUint2::withPalette(9, 2, u16);
    // Nine 2-bit indices are 18 bits, hence 3 bytes per row.
    EXPECT_EQ(packed.rowStride(), 3u);
    // The maximum describes the palette's uint16 colours, not the largest 2-bit index, which is 3.
    EXPECT_EQ(packed.maxChannelValue(), 65535);
    // A float format cannot hold indices, so giving it a palette is an error.
    EXPECT_THROW(ImageData(F::float32, 2, 2, palette), std::invalid_argument);
}

TEST(ImageData, ToStringNamesTheMember) {
    EXPECT_EQ(ImageDataUint8(4, 2, 3).toString(), "ImageDataUint8(4, 2, 3)");
    EXPECT_EQ(ImageDataFloat16(1, 2, 4).toString(), "ImageDataFloat16(1, 2, 4)");
    EXPECT_EQ(ImageDataInt32(0, 0, 1).toString(), "ImageDataInt32(0, 0, 1)");
}

TEST(ImageData, SetPixelRStoreRules) {
    struct Case {
        Format format;
        double value, expected;
    };
    // Integer formats of 8 and 16 bits cut off the fraction and wrap: 300 - 256 = 44 and -40000 +
    // 65536 = 25536. Packed formats clamp instead, so 20 in uint4 becomes 15 and -1 in uint2
    // becomes 0.
    const Case cases[] = {
        {F::uint8, 300, 44},
        {F::uint16, -1, 65535},
        {F::int8, 2.7, 2},
        {F::int16, -40000, 25536},
        {F::uint4, 20, 15},
        {F::uint2, -1, 0},
        {F::uint1, 0.5, 0},
        {F::float16, 0.5, 0.5},
        {F::float32, 0.1, static_cast<double>(0.1f)},
    };
    for (const auto& c : cases) {
        ImageData d(c.format, 3, 2, 2);
        d.setPixelR(2, 1, c.value);
        EXPECT_EQ(d.getPixel(2, 1)[0], c.expected) << toString(c.format);
        EXPECT_EQ(d.getPixel(2, 1)[1], 0) << toString(c.format);
    }
    ImageData uint1(F::uint1, 3, 2, 1);
    uint1.setPixelR(0, 0, 2.9);
    // Clamping gives 1 here; keeping the lowest bit of 2 would have given 0.
    EXPECT_EQ(uint1.getPixel(0, 0)[0], 1);
}

TEST(ImageData, SetOperationsByChannelCount) {
    struct Case {
        int channels;
        std::vector<uint8_t> afterRgba;  // setPixelRgba(10, 20, 30, 40) over 99s
        std::vector<uint8_t> afterRgb;   // setPixelRgb(10, 20, 30) over 99s
    };
    // With two channels the second one is alpha, so setPixelRgba stores 40 there and skips green
    // and blue, while setPixelRgb leaves it alone. A fifth channel is not touched by either.
    const Case cases[] = {
        {1, {10}, {10}},
        {2, {10, 40}, {10, 99}},
        {3, {10, 20, 30}, {10, 20, 30}},
        {4, {10, 20, 30, 40}, {10, 20, 30, 99}},
        {5, {10, 20, 30, 40, 99}, {10, 20, 30, 99, 99}},
    };
    for (const auto& c : cases) {
        ImageDataUint8 rgba(1, 1, c.channels), rgb(1, 1, c.channels);
        // The fill of 99 differs from each value written, so channels that were skipped can be
        // told apart.
        std::memset(rgba.data(), 99, rgba.length());
        std::memset(rgb.data(), 99, rgb.length());
        rgba.setPixelRgba(0, 0, 10, 20, 30, 40);
        rgb.setPixelRgb(0, 0, 10, 20, 30);
        EXPECT_EQ(std::vector<uint8_t>(rgba.data(), rgba.data() + rgba.length()), c.afterRgba);
        EXPECT_EQ(std::vector<uint8_t>(rgb.data(), rgb.data() + rgb.length()), c.afterRgb);
    }
}

TEST(ImageData, PackedWritesLandOnTheirBits) {
    ImageDataUint1 d(10, 2, 1);
    d.setPixelR(9, 0, 1);
    // Pixels fill a byte from its highest bit down: pixel 9 is the second one in byte 1, and 0x80
    // >> 1 is 0x40.
    EXPECT_EQ(d.data()[1], 0x40);
    ImageDataUint4 rgb(3, 1, 3);
    rgb.setPixelRgb(1, 0, 1, 2, 3);  // channels at the low nibble of byte 1 and byte 2
    EXPECT_EQ(rgb.data()[1], 0x01);
    EXPECT_EQ(rgb.data()[2], 0x23);
    // Pixel 2 starts at bit 2 * 3 * 4 = 24, the top of byte 3. Three nibbles of 15 are written and
    // the fourth argument has no channel, so the padding nibble stays 0.
    rgb.setPixelRgba(2, 0, 20, 20, 20, 20);  // clamped to 15
    EXPECT_EQ(rgb.data()[3], 0xFF);
    EXPECT_EQ(rgb.data()[4], 0xF0);
    ImageDataUint2 none(4, 4, 0);
    none.setPixelRgb(0, 0, 1, 1, 1);  // no channels: ignored
    EXPECT_EQ(none.data()[0], 0);
}

TEST(ImageData, PositionsAreNotClippedButStorageIs) {
    ImageDataUint8 d(2, 2, 3);
    d.setPixelRgb(2, 0, 1, 2, 3);  // x == width: the next row
    EXPECT_EQ(d.row(1)[0], 1);
    // Two rows of 6 bytes make 12, and (0, 2) would start at byte 12, just past the end.
    EXPECT_THROW(d.setPixelRgb(0, 2, 1, 2, 3), std::out_of_range);
    EXPECT_THROW(d.setPixelR(-1, 0, 1), std::out_of_range);
    ImageDataUint8 empty(3, 3, 0);
    // uint8 storage without channels has no bytes at all, so there is no place to write to.
    EXPECT_THROW(empty.setPixelR(0, 0, 1), std::out_of_range);
    ImageDataUint4 packed(2, 2, 1);
    EXPECT_THROW(packed.setPixelR(0, 2, 1), std::out_of_range);
}

TEST(ImageData, ClearWithAndWithoutColour) {
    const ColorRgb8 white(255, 255, 255);
    struct Case {
        Format format;
        int channels;
        double expected;  // every channel after clearing with white
    };
    // int16 ends at 32640 and not at its maximum of 32767, because 255 is multiplied by
    // floor(32767 / 255) = 128.
    const Case cases[] = {
        {F::uint8, 1, 255},
        {F::uint8, 2, 255},
        {F::uint8, 3, 255},
        {F::uint8, 4, 255},
        {F::uint16, 4, 65535},
        {F::uint16, 3, 65535},
        {F::float32, 4, 1.0},
        {F::float16, 2, 1.0},
        {F::int16, 3, 32640},
        {F::uint1, 3, 1},
        {F::uint4, 4, 15},
        {F::uint2, 1, 3},
        {F::uint32, 4, 4294967295.0},
    };
    for (const auto& c : cases) {
        ImageData d(c.format, 5, 3, c.channels);
        d.clear(white);
        for (Pixel& p : d) {
            for (int ch = 0; ch < c.channels; ++ch) {
                ASSERT_EQ(p[ch], c.expected) << d.toString() << toString(c.format);
            }
        }
        d.clear();
        for (uint8_t b : d.toUint8List()) ASSERT_EQ(b, 0);
    }
    // Channels beyond the fourth keep their values.
    ImageDataUint8 five(2, 1, 5);
    std::memset(five.data(), 7, five.length());
    five.clear(ColorRgba8(1, 2, 3, 4));
    // With five channels just the first three are written: the colour's alpha of 4 does not
    // appear, and the fourth byte keeps its 7 like the fifth.
    EXPECT_EQ(std::vector<uint8_t>(five.data(), five.data() + 10),
              (std::vector<uint8_t>{1, 2, 3, 7, 7, 1, 2, 3, 7, 7}));
    for (Format f : {F::float32, F::uint2, F::int16}) {
        ImageData wide(f, 3, 2, 6);
        wide.clear(ColorRgba8(255, 0, 255, 0));
        const double max = static_cast<double>(f == F::int16 ? 32640 : formatMaxValue(f));
        for (Pixel& p : wide) {
            EXPECT_EQ(channelValues(p), (std::vector<double>{max, 0, max, 0, 0, 0})) << toString(f);
        }
    }
    // A 16-bit colour converted to 8 bits.
    ImageDataUint8 two(2, 2, 2);
    // Two-channel storage takes red as it stands, not the luminance, which would be 76 for pure
    // red. Alpha 32896 is divided by 256 and floored to 128.
    two.clear(ColorUint16::rgba(65535, 0, 0, 32896));
    EXPECT_EQ(two.data()[0], 255);
    EXPECT_EQ(two.data()[1], 128);
}

TEST(ImageData, CloneCopiesPixelsAndPalette) {
    auto palette = std::make_shared<PaletteUint8>(4, 3);
    palette->setRgb(1, 10, 20, 30);
    ImageData d(F::uint8, 3, 3, palette);
    d.setPixelR(1, 1, 1);
    // Passing true leaves the pixels at zero, but the palette is still copied.
    auto blank = d.clone(true);
    EXPECT_EQ(blank->width(), 3);
    EXPECT_EQ(blank->numChannels(), 1);
    for (uint8_t b : blank->toUint8List()) EXPECT_EQ(b, 0);
    ASSERT_TRUE(blank->hasPalette());
    // The clone's palette is a separate object with equal content, which lets the edits below stay
    // out of the source.
    EXPECT_NE(blank->palette(), palette.get());
    EXPECT_EQ(*blank->palette(), *palette);

    auto full = d.clone();
    EXPECT_EQ(full->data()[4], 1);
    full->setPixelR(1, 1, 2);
    full->palette()->setRed(1, 99);
    EXPECT_EQ(d.data()[4], 1);
    EXPECT_EQ(palette->getRed(1), 10);

    const ImageDataUint8 from = ImageDataUint8::from(d);
    EXPECT_EQ(from.data()[4], 1);
    // from() takes storage of its own format and does not convert.
    EXPECT_THROW(ImageDataUint16::from(d), std::invalid_argument);
}

TEST(ImageData, GetPixelReusesItsOwnCursors) {
    ImageDataUint8 a(4, 4, 3), b(4, 4, 3);
    a.setPixelRgb(2, 3, 5, 6, 7);
    Pixel p = a.getPixel(0, 0);
    // The three-argument form moves the given cursor and returns it, so a loop can reuse one
    // cursor.
    Pixel& same = a.getPixel(2, 3, p);
    EXPECT_EQ(&same, &p);
    EXPECT_EQ(p.r(), 5);
    b.getPixel(2, 3, p);  // a cursor of another storage is rebound
    EXPECT_EQ(&p.image(), &b);
    // a holds 5 at this position and b is still zero, so the 0 shows that the cursor now reads
    // from b.
    EXPECT_EQ(p.r(), 0);
}

TEST(ImageData, GetColorOfEachMember) {
    // Here uint8 clamps, 300 to 255 and -5 to 0, whereas setPixelR wraps in the same format. The
    // result has four channels although the storage has one.
    const Color c = ImageDataUint8(1, 1, 1).getColor(300.0, -5.0, 12.9, 255.0);
    EXPECT_EQ(c, ColorRgba8(255, 0, 12, 255));
    EXPECT_EQ(c.format(), F::uint8);
    // uint16 wraps: 70000 - 65536 = 4464.
    const Color u16 = ImageDataUint16(1, 1, 3).getColor(70000, 1.5, 2, 3);
    EXPECT_EQ(channelValues(u16), (std::vector<double>{4464, 1, 2, 3}));
    EXPECT_EQ(u16.format(), F::uint16);
    const Color u4 = ImageDataUint4(1, 1, 3).getColor(20, 1.5, 2, 3);
    EXPECT_EQ(channelValues(u4), (std::vector<double>{15, 1, 2, 3}));
    // int8 wraps as well, 200 - 256 = -56, and fractions are cut towards zero, so -1.5 becomes -1.
    const Color i8 = ImageDataInt8(1, 1, 3).getColor(200, -1.5, 2, 3);
    EXPECT_EQ(channelValues(i8), (std::vector<double>{-56, -1, 2, 3}));
    const Color f64 = ImageDataFloat64(1, 1, 3).getColor(0.25, 0.5, 2, 3);
    EXPECT_EQ(f64[0], 0.25);
    EXPECT_EQ(f64.length(), 4);
}

}  // namespace
}  // namespace codec
