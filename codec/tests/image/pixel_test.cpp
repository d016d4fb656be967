/*
 * Exercises pixels as movable views on image storage: walk order and bit positions, the conversion
 * each setter applies, channel mapping, palette lookup, equality and rectangular ranges. Writes
 * through a pixel land in its image, so the tests read them back through the same pixel, a later
 * walk or the raw bytes. For palette images the stored number is an index, and channel reads take
 * their values and their maximum from the palette instead of the image format.
 */
#include "image/pixel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "color/channel_store.h"
#include "image/channel_values.h"
#include "image/image_data.h"

namespace codec {
namespace {

using F = Format;

struct Position {
    int64_t x, y, byte;
    int bit;
};

// Every visited pixel in order, with the byte (element) and bit where it starts.
std::vector<Position> walk(ImageData& d) {
    std::vector<Position> seen;
    // The iterator starts before the first pixel, so moveNext() has to run before any position is
    // read.
    Pixel p = d.iterator();
    while (p.moveNext()) seen.push_back({p.x(), p.y(), p.byteIndex(), p.bitIndex()});
    return seen;
}

bool operator==(const Position& a, const Position& b) {
    return std::tie(a.x, a.y, a.byte, a.bit) == std::tie(b.x, b.y, b.byte, b.bit);
}

TEST(Pixel, WalkOrderAndPositions) {
    ImageDataUint8 rgb(3, 2, 3);
    const std::vector<Position> rgbWalk = walk(rgb);
    ASSERT_EQ(rgbWalk.size(), 6u);
    // Rows have no padding here, so pixel i starts at byte 3 * i: pixel 4 is (1, 1) at byte 12.
    for (size_t i = 0; i < rgbWalk.size(); ++i) {
        EXPECT_EQ(rgbWalk[i].x, static_cast<int64_t>(i % 3));
        EXPECT_EQ(rgbWalk[i].y, static_cast<int64_t>(i / 3));
        EXPECT_EQ(rgbWalk[i].byte, static_cast<int64_t>(3 * i));
    }

    // Three pixels of 3 bits need 9 bits, rounded up to 2 bytes. Pixel 2 starts at bit 6 and runs
    // into the next byte, and row 1 starts at byte 2 instead of at bit 9.
    ImageDataUint1 bits3(3, 2, 3);  // rowStride 2
    const std::vector<Position> w1 = walk(bits3);
    ASSERT_EQ(w1.size(), 6u);
    EXPECT_EQ(w1[2], (Position{2, 0, 0, 6}));
    EXPECT_EQ(w1[3], (Position{0, 1, 2, 0}));

    ImageDataUint1 bits1(10, 2, 1);
    const std::vector<Position> w2 = walk(bits1);
    ASSERT_EQ(w2.size(), 20u);
    EXPECT_EQ(w2[7], (Position{7, 0, 0, 7}));
    EXPECT_EQ(w2[8], (Position{8, 0, 1, 0}));
    EXPECT_EQ(w2[10], (Position{0, 1, 2, 0}));

    // At 12 bits per pixel the starts are bits 0, 12 and 24, which are byte 0, byte 1 bit 4 and
    // byte 3.
    ImageDataUint4 nibbles(3, 1, 3);
    EXPECT_EQ(walk(nibbles), (std::vector<Position>{{0, 0, 0, 0}, {1, 0, 1, 4}, {2, 0, 3, 0}}));

    // Five pixels take 30 bits, so each row has 2 spare bits. Pixel 4 starts at bit 24, which is
    // byte 3 bit 0.
    ImageDataUint2 pairs(5, 2, 3);  // 6 bits per pixel, rowStride 4
    const std::vector<Position> w3 = walk(pairs);
    ASSERT_EQ(w3.size(), 10u);
    EXPECT_EQ(w3[1], (Position{1, 0, 0, 6}));
    EXPECT_EQ(w3[4], (Position{4, 0, 3, 0}));
    EXPECT_EQ(w3[5], (Position{0, 1, 4, 0}));
}

TEST(Pixel, EmptyImagesHaveNoPixels) {
    for (Format f : {F::uint1, F::uint2, F::uint4, F::uint8, F::float32}) {
        for (auto [w, h] : {std::pair{0, 3}, std::pair{3, 0}, std::pair{0, 0}}) {
            ImageData d(f, w, h, 1);
            EXPECT_TRUE(walk(d).empty()) << d.toString() << toString(f);
        }
        // A size without channels still gives nothing to visit; this is asserted for the unpacked
        // formats only.
        ImageData none(f, 2, 2, 0);
        if (!isSubByteFormat(f)) {
            EXPECT_TRUE(walk(none).empty()) << toString(f);
        }
    }
}

// Packed images of more than four channels: every field is addressed inside its byte.
TEST(Pixel, PackedPixelsOfManyChannels) {
    for (Format f : {F::uint1, F::uint2, F::uint4}) {
        const int channels = 10;
        ImageData d(f, 3, 2, channels);
        const int m = static_cast<int>(formatMaxValue(f));
        for (Pixel& p : d) {
            // The modulo keeps values inside the field, 0 to 3 for uint2, and adjacent channels
            // get different values, so reading the wrong field is noticed.
            for (int c = 0; c < channels; ++c) p.set(c, (c + p.x() + p.y()) % (m + 1));
        }
        // Reading is a second pass, so a write that damaged an earlier pixel is caught as well.
        int visited = 0;
        for (Pixel& p : d) {
            ++visited;
            for (int c = 0; c < channels; ++c) {
                ASSERT_EQ(p[c], (c + p.x() + p.y()) % (m + 1)) << toString(f) << " " << c;
            }
        }
        EXPECT_EQ(visited, 6);
    }
}

struct WriteCase {
    Format format;
    double value;
    double namedSetter;  // through r
    double rgbSetter;    // through setRgba
};

TEST(Pixel, StoreRulesOfTheSetters) {
    // Only uint8 treats the two setters differently: setR() clamps 300 to 255, while setRgba()
    // wraps it to 44. Wider integers and int8 wrap in both (-32769 + 65536 = 32767), and packed
    // formats clamp in both (20 becomes 15 in uint4).
    const WriteCase cases[] = {
        {F::uint8, 300, 255, 44},
        {F::uint8, -5, 0, 251},
        {F::uint8, 254.7, 254, 254},
        {F::uint8, 256, 255, 0},
        {F::int8, 200, -56, -56},
        {F::uint16, 70000, 4464, 4464},
        {F::int16, -32769, 32767, 32767},
        {F::uint32, -1, 4294967295.0, 4294967295.0},
        {F::uint1, 5, 1, 1},
        {F::uint1, -1, 0, 0},
        {F::uint1, 2.9, 1, 1},
        {F::uint2, 7, 3, 3},
        {F::uint4, 20, 15, 15},
        {F::float16, 0.5, 0.5, 0.5},
        {F::float32, 0.1, static_cast<double>(0.1f), static_cast<double>(0.1f)},
        {F::float64, 0.1, 0.1, 0.1},
    };
    for (const auto& c : cases) {
        ImageData d(c.format, 2, 1, 4);
        Pixel p = d.getPixel(1, 0);
        p.setR(c.value);
        EXPECT_EQ(p.r(), c.namedSetter) << toString(c.format) << " " << c.value;
        // Setting by channel number follows the rule of the named setters, not that of setRgba().
        p.set(1, c.value);
        EXPECT_EQ(p[1], c.namedSetter) << toString(c.format) << " " << c.value;
        p.setRgba(c.value, 0, 0, 0);
        EXPECT_EQ(p.r(), c.rgbSetter) << toString(c.format) << " " << c.value;
        EXPECT_EQ(d.getPixel(0, 0).r(), 0);  // the neighbour is untouched
    }
    // A packed write keeps the other field of the byte.
    ImageDataUint4 d(2, 1, 1);
    // The first pixel is the high nibble, 5. Writing 20 clamps to 15, so the byte becomes 0xFA and
    // the low nibble A stays.
    d.data()[0] = 0x5A;
    d.getPixel(0, 0).setR(20);
    EXPECT_EQ(d.data()[0], 0xFA);
}

TEST(Pixel, ChannelMappingByCount) {
    struct Case {
        int channels;
        std::vector<double> stored;
        double r, g, b, a;
        std::vector<double> afterSetRgba;  // setRgba(10, 20, 30, 50)
        std::vector<double> afterSetG;     // g <- 77
    };
    // One channel serves as r, g and b; two are grey plus alpha. With two, setRgba() stores 10 as
    // grey and 50 as alpha and drops 20 and 30, while setG() replaces the grey. With one, setG()
    // has no effect.
    const Case cases[] = {
        {1, {200}, 200, 200, 200, 255, {10}, {200}},
        {2, {90, 40}, 90, 90, 90, 40, {10, 50}, {77, 40}},
        {3, {1, 2, 3}, 1, 2, 3, 255, {10, 20, 30}, {1, 77, 3}},
        {4, {1, 2, 3, 4}, 1, 2, 3, 4, {10, 20, 30, 50}, {1, 77, 3, 4}},
    };
    for (const auto& c : cases) {
        ImageDataUint8 d(1, 1, c.channels);
        for (int i = 0; i < c.channels; ++i) d.data()[i] = static_cast<uint8_t>(c.stored[i]);
        Pixel p = d.getPixel(0, 0);
        EXPECT_EQ(p.r(), c.r);
        EXPECT_EQ(p.g(), c.g);
        EXPECT_EQ(p.b(), c.b);
        EXPECT_EQ(p.a(), c.a);
        EXPECT_EQ(p.length(), c.channels);
        // Reading one past the last channel gives 0 instead of throwing.
        EXPECT_EQ(p[c.channels], 0);
        Pixel q = p;
        q.setG(77);
        EXPECT_EQ(channelValues(q), c.afterSetG);
        // Each stored channel is replaced, so the earlier 77 cannot show in the expected values.
        p.setRgba(10, 20, 30, 50);
        EXPECT_EQ(channelValues(p), c.afterSetRgba);
        p.set(c.channels, 5);  // beyond the channels: ignored
        EXPECT_EQ(channelValues(p), c.afterSetRgba);
    }
    ImageDataUint8 two(1, 1, 2);
    Pixel p = two.getPixel(0, 0);
    // Setting from a Color leaves the blue value 30 as grey, where setRgba() with the same numbers
    // leaves the red value 10.
    p.set(ColorRgba8(10, 20, 30, 50));
    EXPECT_EQ(channelValues(p), (std::vector<double>{30, 50}));
    EXPECT_EQ(ImageDataUint8(1, 1, 1).getPixel(0, 0).luminance(), 0);
}

TEST(Pixel, AlphaWithoutAnAlphaChannelIsTheMaximum) {
    // Relies on the Format values running from 0 to kFormatCount - 1 without gaps.
    for (int f = 0; f < kFormatCount; ++f) {
        ImageData d(static_cast<Format>(f), 1, 1, 3);
        Pixel p = d.getPixel(0, 0);
        EXPECT_EQ(p.a(), static_cast<double>(formatMaxValue(d.format())));
        p.setA(0);
        EXPECT_EQ(p.aNormalized(), 1.0);
    }
}

TEST(Pixel, PalettePixelsReadThroughTheirPalette) {
    auto rgb = std::make_shared<PaletteUint8>(4, 3);
    rgb->setRgb(2, 10, 20, 30);
    auto rgba16 = std::make_shared<PaletteUint16>(4, 4);
    rgba16->setRgba(2, 100, 200, 300, 400);
    for (Format f : {F::uint1, F::uint2, F::uint4, F::uint8, F::uint16}) {
        ImageData d(f, 4, 1, rgb);
        Pixel p = d.getPixel(1, 0);
        p.setIndex(2);
        // A one-bit field cannot hold index 2, so the checks on entry 2 are skipped for this
        // format.
        if (f == F::uint1) {
            EXPECT_EQ(p.index(), 1);  // clamped to the field
            continue;
        }
        EXPECT_EQ(p.index(), 2) << toString(f);
        // The length is the palette's channel count, although the image stores one number per
        // pixel.
        EXPECT_EQ(p.length(), 3);
        EXPECT_EQ(channelValues(p), (std::vector<double>{10, 20, 30}));
        // Alpha and maximum follow the uint8 palette, so they are 255 even when the indices are
        // uint4 or uint16.
        EXPECT_EQ(p.a(), 255) << toString(f);
        EXPECT_EQ(p.maxChannelValue(), 255);
        EXPECT_EQ(p.toColor(), ColorRgb8(10, 20, 30));
        p.setG(99);  // ignored: only the entry number is stored
        EXPECT_EQ(p.index(), 2);
        p.setIndex(3);  // an entry of zeros
        EXPECT_EQ(p.r(), 0);

        ImageData d16(f, 4, 1, rgba16);
        Pixel q = d16.getPixel(0, 0);
        q.setIndex(2);
        // Values come back in the palette's range: even a uint2 image can return 400.
        EXPECT_EQ(q.a(), 400);
        EXPECT_EQ(q[3], 400);
    }
}

TEST(Pixel, PaletteIndexBeyondTheTable) {
    // The table has only entries 0 and 1. Index 3 is the largest that uint2 can store, which is
    // why uint1 is not in the list.
    auto small = std::make_shared<PaletteUint16>(2, 3);
    for (Format f : {F::uint2, F::uint4, F::uint8, F::uint16}) {
        ImageData d(f, 2, 1, small);
        Pixel p = d.getPixel(0, 0);
        p.setIndex(3);
        EXPECT_EQ(p.r(), 0) << toString(f);
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p.b(), 0);
        EXPECT_EQ(p.a(), 65535);
    }
}

TEST(Pixel, SetCopiesIndicesBetweenPaletteImages) {
    auto palette = std::make_shared<PaletteUint8>(16, 3);
    palette->setRgb(5, 200, 1, 1);
    for (Format f : {F::uint4, F::uint8, F::uint16}) {
        ImageData src(f, 1, 1, palette), dst(f, 1, 1, palette);
        Pixel s = src.getPixel(0, 0);
        s.setIndex(5);
        Pixel t = dst.getPixel(0, 0);
        // The index is copied, not the colour: taking over the red value 200 would not give 5.
        t.set(s);
        EXPECT_EQ(t.index(), 5) << toString(f);
    }
}

TEST(Pixel, EqualityHashAndLists) {
    ImageDataFloat16 half(1, 1, 1);
    Pixel h = half.getPixel(0, 0);
    h.setR(1.0);
    EXPECT_TRUE(h.equalsList({1}));
    ImageDataUint8 d(2, 1, 3);
    d.setPixelRgb(0, 0, 1, 2, 3);
    d.setPixelRgb(1, 0, 1, 2, 3);
    const Pixel a = d.getPixel(0, 0), b = d.getPixel(1, 0);
    EXPECT_TRUE(a.equalsList({1, 2, 3}));
    // A list that matches only the first channels is not equal; the lengths must agree too.
    EXPECT_FALSE(a.equalsList({1, 2}));
    EXPECT_EQ(a, b);
    // Equal pixels must hash alike even though they sit at different positions.
    EXPECT_EQ(a.hashCode(), b.hashCode());
    EXPECT_EQ(a, ColorRgb8(1, 2, 3));
    EXPECT_EQ(ColorRgb8(1, 2, 3), a);
    ImageDataUint16 wide(1, 1, 3);
    wide.setPixelRgb(0, 0, 1, 2, 3);
    EXPECT_EQ(wide.getPixel(0, 0), a);  // values, whatever the member
}

TEST(Pixel, UndefinedPixel) {
    const PixelUndefined u;
    EXPECT_EQ(u.r(), 0);
    EXPECT_EQ(u[0], 0);
    EXPECT_EQ(u[17], 0);
    EXPECT_EQ(u.image().width(), 0);
    EXPECT_EQ(u.image().height(), 0);
    EXPECT_EQ(u.image().numChannels(), 0);
    EXPECT_EQ(u, Pixel::undefined());
    ImageDataUint8 d(1, 1, 0);
    const Pixel empty = d.getPixel(0, 0);
    // Neither pixel has any channel data, yet they differ: undefined is not the same as empty.
    EXPECT_FALSE(u == empty);
    EXPECT_FALSE(u == Color());
    Pixel copy = u.clone();
    // The write is silently dropped, so the undefined pixel keeps reading 0.
    copy.setR(5);
    EXPECT_EQ(copy.r(), 0);
}

TEST(Pixel, RangeWalksTheRectangle) {
    ImageDataUint8 d(5, 4, 1);
    std::vector<std::pair<int64_t, int64_t>> seen;
    // The arguments are x, y, width and height: columns 2 and 3 of rows 1 and 2.
    auto range = d.getRange(2, 1, 2, 2);
    while (range.moveNext()) seen.emplace_back(range.current().x(), range.current().y());
    EXPECT_EQ(seen, (std::vector<std::pair<int64_t, int64_t>>{{2, 1}, {3, 1}, {2, 2}, {3, 2}}));
    // A finished range stays finished when it is advanced again.
    EXPECT_FALSE(range.moveNext());
    ImageDataUint1 packed(9, 3, 1);
    auto full = packed.getRange(0, 0, 9, 3);
    int count = 0;
    while (full.moveNext()) {
        full.current().setR(1);
        ++count;
    }
    EXPECT_EQ(count, 27);
    // Eight pixels fill the first byte. The ninth sets the top bit of the second, giving 0x80 with
    // the 7 spare bits still 0.
    EXPECT_EQ(packed.data()[0], 0xFF);
    EXPECT_EQ(packed.data()[1], 0x80);
    auto none = d.getRange(1, 1, 0, 2);
    EXPECT_FALSE(none.moveNext());
    auto flat = d.getRange(1, 1, 2, 0);
    EXPECT_FALSE(flat.moveNext());
}

TEST(Pixel, ChannelsOutsideTheStorage) {
    ImageDataUint8 d(2, 2, 3);
    // Row 2 of a two-row image: getPixel() itself accepts the position, and the throw comes only
    // when a channel is read or written.
    Pixel p = d.getPixel(0, 2);
    EXPECT_THROW(p.r(), std::out_of_range);
    EXPECT_THROW(p.setR(1), std::out_of_range);
    ImageDataUint1 bits(8, 1, 1);
    Pixel q = bits.getPixel(0, 1);
    EXPECT_EQ(q.r(), 0);  // uint1 reads 0 beyond its bytes
    EXPECT_THROW(q.setR(1), std::out_of_range);
    // Unlike uint1, a uint4 read beyond the storage throws.
    ImageDataUint4 nibbles(2, 1, 1);
    EXPECT_THROW(nibbles.getPixel(0, 1).r(), std::out_of_range);
}

TEST(Pixel, NormalisedValuesAndConvert) {
    ImageDataUint16 d(1, 1, 4);
    Pixel p = d.getPixel(0, 0);
    // 0.5 * 65535 is 32767.5, and the fraction is dropped on store.
    p.setRNormalized(0.5);
    p.setANormalized(1.0);
    EXPECT_EQ(p.r(), 32767);
    EXPECT_EQ(p.aNormalized(), 1.0);
    // Converting rescales the values: 32767 / 65535 * 255 is just under 127.5 and is stored as
    // 127, while full alpha becomes 255.
    const Color c = p.convert(F::uint8);
    EXPECT_EQ(c.format(), F::uint8);
    EXPECT_EQ(c, ColorRgba8(127, 0, 0, 255));
    std::vector<double> seen;
    auto it = p.iterator();
    while (it.moveNext()) seen.push_back(it.current());
    EXPECT_EQ(seen, (std::vector<double>{32767, 0, 0, 65535}));
}

}  // namespace
}  // namespace codec
