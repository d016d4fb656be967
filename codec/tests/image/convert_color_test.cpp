/*
 * Fixes what convertColor yields when the format, the channel count or both change, and the
 * luminance that a grey result is built on. A table covers colour to colour, then the same rules
 * are checked when the result is written into image storage and when the source pixel reads
 * through a palette.
 */
#include <gtest/gtest.h>

#include <vector>

#include "color/color.h"
#include "image/channel_values.h"
#include "image/convert_color.h"
#include "image/image_data.h"
#include "image/pixel.h"
#include "util/color_util.h"

namespace codec {
namespace {

using F = Format;

// alpha fills the fourth channel when the source has none, in units of the target format. A
// two-channel result from rgb takes the format's maximum instead, which is why such rows expect
// 255 although alpha is 0.
struct ConvertCase {
    const char* name;
    Color source;
    Format format;
    int numChannels;
    double alpha;
    std::vector<double> expected;
};

// The number of values decides the number of channels.
Color make(Format f, std::vector<double> v) {
    Color c(f, static_cast<int>(v.size()));
    for (size_t i = 0; i < v.size(); ++i) c.set(static_cast<int>(i), v[i]);
    return c;
}

TEST(ConvertColor, Cases) {
    // For the floored grey, 0.299 * 10 + 0.587 * 200 + 0.114 * 30 = 123.81 becomes 123; a float
    // target keeps its fraction. Going from 8 to 16 bits multiplies by 257, so 255 reaches exactly
    // 65535.
    const ConvertCase cases[] = {
        {"grey to rgb", make(F::uint8, {100}), F::uint8, 3, 0, {100, 100, 100}},
        {"grey to rgba", make(F::uint8, {100}), F::uint8, 4, 0, {100, 100, 100, 0}},
        {"grey to rgba with alpha", make(F::uint8, {100}), F::uint8, 4, 255, {100, 100, 100, 255}},
        {"rgb gains alpha", make(F::uint8, {1, 2, 3}), F::uint8, 4, 7, {1, 2, 3, 7}},
        {"rgba to grey floors", make(F::uint8, {10, 200, 30, 4}), F::uint8, 1, 0, {123}},
        {"grey stays grey", make(F::uint8, {77, 77, 77}), F::uint8, 1, 0, {77}},
        {"float grey not floored",
         make(F::float32, {0.25, 0.5, 0.75}),
         F::float32,
         1,
         0,
         {static_cast<float>(0.45375)}},
        {"grey alpha to rgba", make(F::uint8, {50, 200}), F::uint8, 4, 0, {50, 50, 50, 200}},
        {"rgb to grey alpha", make(F::uint8, {90, 90, 90}), F::uint8, 2, 0, {90, 255}},
        {"rgba to rgb drops", make(F::uint8, {1, 2, 3, 4}), F::uint8, 3, 0, {1, 2, 3}},
        {"8 to 16 bits", make(F::uint8, {255, 1, 0}), F::uint16, 3, 0, {65535, 257, 0}},
        {"16 bits rgb to 8 bits grey alpha",
         make(F::uint16, {65535, 65535, 65535}),
         F::uint8,
         2,
         0,
         {255, 255}},
        {"8 bits to float", make(F::uint8, {255, 0, 51}), F::float64, 3, 0, {1, 0, 0.2}},
        {"same format and count clones", make(F::uint4, {1, 2, 3}), F::uint4, 3, 9, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        const Color out = convertColor(c.source, c.format, c.numChannels, c.alpha);
        EXPECT_EQ(out.format(), c.format) << c.name;
        const std::vector<double> got = channelValues(out);
        // The loop below indexes expected by the size of got, so a mismatch has to stop the test
        // here.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], c.expected[i]) << c.name;
    }
}

TEST(ConvertColor, IntoAPixel) {
    ImageDataUint16 d(2, 1, 4);
    Pixel p = d.getPixel(1, 0);
    Pixel& same = convertColor(ColorRgb8(255, 0, 1), p, 65535);
    // The returned reference is the pixel passed in, not a copy.
    EXPECT_EQ(&same, &p);
    EXPECT_EQ(p, make(F::uint16, {65535, 0, 257, 65535}));
    // Same format and channel count: the values are copied.
    ImageDataUint8 rgb(1, 1, 3);
    Pixel q = rgb.getPixel(0, 0);
    convertColor(ColorRgb8(1, 2, 3), q);
    EXPECT_EQ(q, ColorRgb8(1, 2, 3));
}

TEST(ConvertColor, PalettePixelsConvertFromThePaletteFormat) {
    auto palette = std::make_shared<PaletteUint8>(16, 3);
    palette->setRgb(3, 255, 128, 0);
    ImageDataUint4 d(1, 1, 1);
    ImageData indexed(F::uint4, 1, 1, palette);
    Pixel p = indexed.getPixel(0, 0);
    p.setIndex(3);
    // The pixel stores index 3, yet conversion starts from the palette's uint8 values and not from
    // the uint4 of the index. To 16 bits, 128 becomes 128 * 257 = 32896.
    EXPECT_EQ(channelValues(convertColor(p, F::uint8)), (std::vector<double>{255, 128, 0}));
    EXPECT_EQ(channelValues(convertColor(p, F::uint16, 4, 65535)),
              (std::vector<double>{65535, 32896, 0, 65535}));
}

TEST(Luminance, OfColoursAndPixels) {
    EXPECT_EQ(getLuminance(ColorRgb8(255, 255, 255)), 255.0);
    EXPECT_DOUBLE_EQ(getLuminance(ColorRgb8(255, 0, 0)), 76.245);
    for (int v = 0; v < 256; ++v) {
        // The comparison is exact on purpose: a weighted sum a hair below v would be floored to v
        // - 1 in a grey conversion.
        ASSERT_EQ(getLuminance(ColorRgb8(v, v, v)), v);
    }
    ImageDataUint8 d(1, 1, 3);
    d.setPixelRgb(0, 0, 10, 20, 30);
    EXPECT_DOUBLE_EQ(getLuminance(d.getPixel(0, 0)), 0.299 * 10 + 0.587 * 20 + 0.114 * 30);
}

}  // namespace
}  // namespace codec
