/*
 * Checks the colour table behind palette images: how numbers are converted on store, what the
 * named getters return for missing channels, and how entries past the end behave. Numbers go in
 * through the setters and come back as doubles from the getters, so each expectation shows the
 * element after conversion to the palette's format. Loops over formats stream the format name into
 * some checks, to tell which round failed.
 */
#include "image/palette.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace codec {
namespace {

using F = Format;

// Packed formats are absent because the constructor refuses them, as NoPackedFormats checks for
// uint4.
constexpr Format kPaletteFormats[] = {F::uint8, F::uint16,  F::uint32,  F::int8,   F::int16,
                                      F::int32, F::float16, F::float32, F::float64};

struct PaletteStoreCase {
    Format format;
    double value;
    double expected;
};

TEST(Palette, StoreRulesPerMember) {
    // Integers drop the fraction and then wrap instead of clamping: 300 - 256 = 44, 70000 - 65536
    // = 4464, 200 - 256 = -56, while -2.9 becomes -2.
    const PaletteStoreCase cases[] = {
        {F::uint8, 300, 44},           {F::uint8, -1, 255},
        {F::uint16, 2.9, 2},           {F::uint16, 70000, 4464},
        {F::uint32, -1, 4294967295.0}, {F::int8, 200, -56},
        {F::int16, 40000, -25536},     {F::int32, -2.9, -2},
        {F::float16, 0.25, 0.25},      {F::float32, 0.1, static_cast<double>(0.1f)},
        {F::float64, 0.1, 0.1},
    };
    for (const auto& c : cases) {
        Palette p(c.format, 4, 4);
        p.setRgba(2, c.value, c.value, c.value, c.value);
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_EQ(p.get(2, ch), c.expected) << toString(c.format) << " " << c.value;
        }
        // Entry 1 sits directly before the written one, so a wrong offset would show here.
        EXPECT_EQ(p.get(1, 0), 0);
    }
}

TEST(Palette, NamedGettersAndSettersWithFewerChannels) {
    for (Format f : kPaletteFormats) {
        Palette p(f, 4, 3);
        p.setRgba(1, 1, 0, 1, 0);
        // Without a fourth channel this write is dropped, and getAlpha() below still reports the
        // maximum.
        p.setAlpha(1, 0);
        EXPECT_EQ(p.getRed(1), 1) << toString(f);
        EXPECT_EQ(p.getBlue(1), 1) << toString(f);
        EXPECT_EQ(p.get(1, 3), 0) << toString(f);
        // No alpha channel: fully opaque, the format's maximum.
        EXPECT_EQ(p.getAlpha(1), static_cast<double>(formatMaxValue(f))) << toString(f);

        Palette one(f, 4, 1);
        // One channel keeps only red. Green and blue read 0 here, unlike a one-channel pixel,
        // which repeats its value for all three.
        one.setRgb(0, 1, 1, 1);
        EXPECT_EQ(one.getRed(0), 1);
        EXPECT_EQ(one.getGreen(0), 0);
        EXPECT_EQ(one.getBlue(0), 0);
    }
}

TEST(Palette, EntriesBeyondTheTableReadZeroAndOpaque) {
    for (Format f : kPaletteFormats) {
        for (int channels : {3, 4}) {
            Palette p(f, 256, channels);
            // The last valid entry holds ones, so an index clamped to the end would read 1 instead
            // of 0.
            p.setRgba(255, 1, 1, 1, 1);
            for (int index : {256, 1000}) {
                EXPECT_EQ(p.getRed(index), 0) << toString(f);
                EXPECT_EQ(p.getGreen(index), 0);
                EXPECT_EQ(p.getBlue(index), 0);
                EXPECT_EQ(p.get(index, 0), 0);
                EXPECT_EQ(p.getAlpha(index), static_cast<double>(formatMaxValue(f)));
            }
            // The two ends differ: a negative index throws even on a read, while an index past the
            // end throws only on a write.
            EXPECT_THROW(p.getRed(-1), std::out_of_range);
            EXPECT_THROW(p.setRed(256, 1), std::out_of_range);
        }
        Palette empty(f, 0, 3);
        EXPECT_EQ(empty.lengthInBytes(), 0u);
        EXPECT_EQ(empty.getRed(0), 0);
    }
}

TEST(Palette, HalfFloatsReadBackExactly) {
    PaletteFloat16 p(2, 3);
    // These values are powers of two, which a half float holds exactly, so no tolerance is needed.
    p.setRgb(1, 0.25, 0.5, 1);
    EXPECT_EQ(p.getRed(1), 0.25);
    EXPECT_EQ(p.getGreen(1), 0.5);
    EXPECT_EQ(p.getBlue(1), 1.0);
}

TEST(Palette, CloneIsIndependent) {
    PaletteUint8 p(16, 3);
    p.setRgb(3, 1, 2, 3);
    auto copy = p.clone();
    copy->setRed(3, 99);
    EXPECT_EQ(p.getRed(3), 1);
    EXPECT_EQ(copy->getGreen(3), 2);
    EXPECT_EQ(copy->numColors(), 16);
    EXPECT_EQ(copy->numChannels(), 3);
    EXPECT_EQ(copy->format(), F::uint8);
    EXPECT_EQ(copy->maxChannelValue(), 255);
    const PaletteUint8 from = PaletteUint8::from(p);
    EXPECT_EQ(from, p);
    // from() does not convert: a palette of another format is refused.
    EXPECT_THROW(PaletteUint16::from(p), std::invalid_argument);
}

TEST(Palette, NoPackedFormats) {
    EXPECT_THROW(Palette(F::uint4, 16, 3), std::invalid_argument);
    EXPECT_EQ(PaletteUint16(65536, 3).lengthInBytes(), 65536u * 3 * 2);
    EXPECT_EQ(PaletteFloat64(2, 3).maxChannelValue(), 1.0);
}

}  // namespace
}  // namespace codec
