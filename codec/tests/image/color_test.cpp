/*
 * Checks how the colour types store, read, compare and copy channel values, with expected numbers
 * written out in tables. Values go in and come out as double, so what a format loses shows as a
 * difference between the two. Color takes its format at run time, while the named types fix it;
 * both must follow the same rules, and pixels of an image must compare equal to colours of the
 * same values.
 */
#include "color/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "image/channel_values.h"
#include "image/image_data.h"
#include "image/pixel.h"
#include "util/float16.h"

namespace codec {
namespace {

using F = Format;

// A value written to a channel and what reading it back must give.
struct StoreCase {
    Format format;
    double value;
    double expected;
};

// What each member keeps of a value written into channel 0 (and, for ColorUint2, channel 1).
TEST(Color, StoreRulesPerMember) {
    // Formats below 8 bits clamp: 7 becomes 3 in two bits and -3 becomes 0 in four. From 8 bits up
    // integers wrap: 300 - 256 = 44, and 200 as int8 is -56. Fractions are cut towards zero, so
    // -2.9 gives -2, except in uint1, where a nonzero value such as 0.5 counts as 1. The float
    // formats keep the nearest value they can hold.
    const StoreCase cases[] = {
        {F::uint1, 5, 1},
        {F::uint1, 0.5, 1},
        {F::uint1, 0, 0},
        {F::uint2, 7, 3},
        {F::uint2, 2.9, 2},
        {F::uint4, 20, 15},
        {F::uint4, -3, 0},
        {F::uint4, 9.9, 9},
        {F::uint8, 300, 44},
        {F::uint8, -1, 255},
        {F::uint8, 2.7, 2},
        {F::uint16, 70000, 4464},
        {F::uint16, -1, 65535},
        {F::uint32, -1, 4294967295.0},
        {F::int8, 200, -56},
        {F::int8, -2.9, -2},
        {F::int16, 40000, -25536},
        {F::int32, 2147483648.0, -2147483648.0},
        {F::float16, 0.1, Float16::halfValue(0x2E66)},
        {F::float32, 0.1, static_cast<double>(0.1f)},
        {F::float64, 0.1, 0.1},
    };
    for (const auto& c : cases) {
        for (int channel : {0, 1}) {
            // A new colour for each write, so no earlier value can hide a store that did nothing.
            Color color(c.format, 4);
            color.set(channel, c.value);
            EXPECT_EQ(color[channel], c.expected)
                << toString(c.format) << " channel " << channel << " value " << c.value;
        }
    }
}

// NaN and infinity have no integer to clamp or wrap to, so they throw, in the packed 4-bit format
// too; a float format stores infinity as it is.
TEST(Color, NonFiniteIntoIntegerMemberIsInvalid) {
    Color u8(F::uint8, 1);
    EXPECT_THROW(u8.set(0, std::nan("")), std::invalid_argument);
    Color u4(F::uint4, 1);
    EXPECT_THROW(u4.set(0, std::numeric_limits<double>::infinity()), std::invalid_argument);
    Color f32(F::float32, 1);
    f32.set(0, std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isinf(f32[0]));
}

// Without an alpha channel every member reads alpha as its format's maximum (opaque).
TEST(Color, AlphaDefaultIsTheFormatMaximum) {
    // Walks the enumeration by number, which needs the formats to run from 0 without gaps. The
    // counts 0, 1 and 3 are the ones without alpha.
    for (int f = 0; f < kFormatCount; ++f) {
        const auto format = static_cast<Format>(f);
        for (int n : {0, 1, 3}) {
            Color c(format, n);
            EXPECT_EQ(c.a(), static_cast<double>(formatMaxValue(format)))
                << toString(format) << " " << n;
            EXPECT_EQ(c.aNormalized(), 1.0) << toString(format);
        }
    }
}

// The channels given, their count, and what the four named getters must read from them.
struct MappingCase {
    int n;
    std::vector<double> channels;
    double r, g, b, a;
};

TEST(Color, ChannelMappingByCount) {
    // With one or two channels the colour is grey: r, g and b all read channel 0, and a second
    // channel is alpha. With no channels the colour reads 0 but is still opaque.
    const MappingCase cases[] = {
        {0, {}, 0, 0, 0, 255},
        {1, {100}, 100, 100, 100, 255},
        {2, {100, 200}, 100, 100, 100, 200},
        {3, {10, 20, 30}, 10, 20, 30, 255},
        {4, {10, 20, 30, 40}, 10, 20, 30, 40},
    };
    for (const auto& c : cases) {
        const ColorUint8 color = ColorUint8::fromList(c.channels);
        EXPECT_EQ(color.length(), c.n);
        EXPECT_EQ(color.r(), c.r) << c.n;
        EXPECT_EQ(color.g(), c.g) << c.n;
        EXPECT_EQ(color.b(), c.b) << c.n;
        EXPECT_EQ(color.a(), c.a) << c.n;
    }
}

struct SetterCase {
    int n;
    std::vector<double> afterR, afterG, afterB, afterA;  // each setter writing 9 alone
};

TEST(Color, NamedSettersByCount) {
    // Setters don't simply mirror the getters. On one channel setG and setB do nothing, although
    // g() and b() read that channel; on two channels all three colour setters write channel 0.
    // setA needs a channel of its own, so it has no effect on one or three.
    const SetterCase cases[] = {
        {1, {9}, {0}, {0}, {0}},
        {2, {9, 0}, {9, 0}, {9, 0}, {0, 9}},
        {3, {9, 0, 0}, {0, 9, 0}, {0, 0, 9}, {0, 0, 0}},
        {4, {9, 0, 0, 0}, {0, 9, 0, 0}, {0, 0, 9, 0}, {0, 0, 0, 9}},
    };
    for (const auto& c : cases) {
        // One colour per setter keeps the writes apart.
        ColorUint4 r(c.n), g(c.n), b(c.n), a(c.n);
        r.setR(9);
        g.setG(9);
        b.setB(9);
        a.setA(9);
        EXPECT_EQ(channelValues(r), c.afterR) << c.n;
        EXPECT_EQ(channelValues(g), c.afterG) << c.n;
        EXPECT_EQ(channelValues(b), c.afterB) << c.n;
        EXPECT_EQ(channelValues(a), c.afterA) << c.n;
    }
}

// Past the end, a read gives 0 and a write is dropped without growing the colour. A negative index
// is an error and throws.
TEST(Color, ChannelsBeyondTheLength) {
    ColorRgb8 c(10, 20, 30);
    EXPECT_EQ(c[3], 0);
    EXPECT_EQ(c[7], 0);
    c.set(3, 9);
    EXPECT_EQ(c.length(), 3);
    EXPECT_EQ(c[3], 0);
    EXPECT_THROW(c.get(-1), std::out_of_range);
}

TEST(Color, PackedMembers) {
    // The first channel takes the highest bits. Two-bit 3, 0, 1, 2 is 11 00 01 10, or 0xC6;
    // one-bit 1, 0, 1, 1 fills the upper half of the byte and leaves the rest 0.
    EXPECT_EQ(ColorUint1::rgba(1, 0, 1, 1).data(), 0xB0);
    EXPECT_EQ(ColorUint2::rgba(3, 0, 1, 2).data(), 0xC6);
    EXPECT_EQ(ColorUint4::rgba(1, 2, 3, 4).data(), (std::array<uint8_t, 2>{0x12, 0x34}));
    const ColorUint1 c = ColorUint1::rgba(1, 0, 1, 1);
    EXPECT_EQ(c, ColorUint8::fromList({1, 0, 1, 1}));

    // Alpha has no channel here and must not leak into the spare bits: three ones give 1110 0000,
    // or 0xE0, not 0xF0.
    ColorUint1 three(3);
    three.setRgba(1, 1, 1, 1);
    EXPECT_EQ(three.data(), 0xE0);
    EXPECT_EQ(three.length(), 3);
}

TEST(Color, HalfFloatMember) {
    // These values are exact in half precision, so plain equality holds.
    const ColorFloat16 c = ColorFloat16::rgba(1.0, 0.5, 0.0, 1.0);
    EXPECT_EQ(c[0], 1.0);
    EXPECT_EQ(c[1], 0.5);
    EXPECT_EQ(c[2], 0.0);
    EXPECT_EQ(c[3], 1.0);
    EXPECT_EQ(Float16::doubleToFloat16(c[1]), 0x3800);
}

TEST(Color, ConstantWhite) {
    const ConstColorRgb8 white(0xFFFFFFFF);
    EXPECT_EQ(white.r(), 255);
    EXPECT_EQ(white.g(), 255);
    EXPECT_EQ(white.b(), 255);
    // Channel 3 can be read although the length is 3; reads give 0 from channel 4 on.
    EXPECT_EQ(white[3], 255);
    EXPECT_EQ(white[4], 0);
    EXPECT_EQ(white.length(), 3);
    Color copy = white;
    copy.set(0, 1);
    EXPECT_EQ(copy[0], 255);  // constant: writes are ignored

    // The lowest byte of the constant is red and the highest is alpha.
    const ConstColorUint8 c(0x04030201);
    EXPECT_EQ(c.r(), 1);
    EXPECT_EQ(c.a(), 4);
}

TEST(Color, EqualityComparesValuesSymmetrically) {
    ImageDataUint8 data(2, 1, 3);
    data.setPixelRgb(1, 0, 1, 2, 3);
    const Pixel p = data.getPixel(1, 0);
    const ColorRgb8 rgb(1, 2, 3);
    EXPECT_EQ(rgb, ColorUint8::fromList({1, 2, 3}));
    EXPECT_TRUE(rgb == p);
    EXPECT_TRUE(p == rgb);
    EXPECT_EQ(rgb.hashCode(), p.hashCode());
    // The number of channels counts: an opaque RGBA colour differs from the RGB one, even though
    // both read alpha as 255.
    EXPECT_FALSE(rgb == ColorRgba8(1, 2, 3, 255));
    EXPECT_FALSE(ColorRgba8(1, 2, 3, 255) == rgb);
    // Values, not formats: a 16-bit colour of the same numbers is equal.
    Color u16(F::uint16, 3);
    u16.setRgba(1, 2, 3, 0);
    EXPECT_EQ(u16, rgb);
    EXPECT_FALSE(ColorRgb8(1, 2, 4) == rgb);
}

// moveNext has to come before the first current, and it stays false once the end is reached.
TEST(Color, IteratesItsChannels) {
    const ColorRgba8 c(1, 2, 3, 4);
    auto it = c.iterator();
    std::vector<double> seen;
    while (it.moveNext()) seen.push_back(it.current());
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_FALSE(it.moveNext());
}

TEST(Color, LuminanceAndClone) {
    EXPECT_EQ(ColorUint8::fromList({100}).luminance(), 100);
    EXPECT_EQ(ColorUint8::fromList({100, 200}).luminance(), 100);
    EXPECT_EQ(ColorRgb8(255, 255, 255).luminance(), 255);
    // Red weighs 0.299, and 0.299 x 255 = 76.245. Grey colours return channel 0 and ignore alpha.
    EXPECT_DOUBLE_EQ(ColorRgb8(255, 0, 0).luminance(), 76.245);
    ColorRgb8 c(1, 2, 3);
    // The clone has its own storage, so writing to it leaves the source at 1.
    Color copy = c.clone();
    copy.set(0, 9);
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(ColorUint8::from(c), c);
}

}  // namespace
}  // namespace codec
