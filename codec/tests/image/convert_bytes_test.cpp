/*
 * Holds the bulk conversions to the result of a plain one, byte for byte. reference walks source
 * and destination together through convertColor, and fast runs convertBytes on the same source;
 * the third test measures Image::convert against the same reference. The sources are filled from
 * generators with fixed seeds, so a failing combination fails again on the next run.
 */
#include "image/convert_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "image/convert_color.h"
#include "image/image.h"

namespace codec {
namespace {

// The straightforward conversion: one convertColor per pixel, side by side.
std::vector<uint8_t> reference(const ImageData& src, Format format, int n, double alpha) {
    ImageData dst(format, src.width(), src.height(), n);
    Pixel in = src.getPixel(0, 0);
    for (Pixel& out : dst) {
        convertColor(in, out, alpha);
        // The destination alone drives the loop; equal width and height keep the source cursor on
        // the same position.
        in.moveNext();
    }
    return std::vector<uint8_t>(dst.data(), dst.data() + dst.length());
}

std::vector<uint8_t> fast(const ImageData& src, Format format, int n, double alpha) {
    ImageData dst(format, src.width(), src.height(), n);
    // A refused conversion fails here as such, instead of showing up later as a puzzling byte
    // difference.
    EXPECT_TRUE(convertBytes(src, dst, alpha));
    return std::vector<uint8_t>(dst.data(), dst.data() + dst.length());
}

TEST(ConvertBytes, DirectEightBitMatchesThePixelPath) {
    std::mt19937 random(3);
    for (int cn = 1; cn <= 4; ++cn) {
        ImageDataUint8 src(7, 3, cn);
        for (uint8_t& b : src.toUint8List()) b = static_cast<uint8_t>(random());
        // Three equal random channels are rare, so one grey pixel is forced to cover the rule that
        // a grey keeps its value.
        src.setPixelRgb(0, 0, 77, 77, 77);  // a grey
        // Five target channels are more than a source here has, so the filling of surplus channels
        // is compared as well.
        for (int n = 1; n <= 5; ++n) {
            EXPECT_EQ(fast(src, Format::uint8, n, 255), reference(src, Format::uint8, n, 255))
                << cn << " -> " << n;
        }
    }
    // Different channel formats are refused with false, so a caller needs the pixel path for them.
    ImageDataUint16 wide(2, 2, 3);
    ImageDataUint8 dst(2, 2, 4);
    EXPECT_FALSE(convertBytes(wide, dst, 255));
}

TEST(ConvertBytes, IndexedMatchesThePixelPath) {
    std::mt19937 random(5);
    for (Format paletteFormat : {Format::uint8, Format::uint16, Format::float32}) {
        for (int channels = 1; channels <= 4; ++channels) {
            auto palette = std::make_shared<Palette>(paletteFormat, 12, channels);
            for (int i = 0; i < 12; ++i) {
                for (int c = 0; c < channels; ++c) {
                    palette->set(i, c,
                                 isFloatFormat(paletteFormat)
                                     ? (random() % 1000) / 999.0
                                     : random() % (formatMaxValue(paletteFormat) + 1));
                }
            }
            for (Format index :
                 {Format::uint1, Format::uint2, Format::uint4, Format::uint8, Format::uint16}) {
                ImageData src(index, 9, 2, palette);
                // The cap of 20 keeps indices close to the 12 entries: uint1 gives 0 to 1 and
                // uint2 0 to 3, while uint4 reaches 15 and the wider formats 20, where both paths
                // must still agree.
                const int maxIndex = static_cast<int>(std::min<int64_t>(formatMaxValue(index), 20));
                for (Pixel& p : src) p.setIndex(random() % (maxIndex + 1));  // some beyond 12
                const double alpha = static_cast<double>(formatMaxValue(paletteFormat));
                for (int n = 1; n <= 5; ++n) {
                    EXPECT_EQ(fast(src, paletteFormat, n, alpha),
                              reference(src, paletteFormat, n, alpha))
                        << toString(index) << " " << toString(paletteFormat) << " " << channels
                        << " -> " << n;
                }
            }
        }
    }
}

// Image::convert of every format runs on typed cursors; it must match the generic cursors.
TEST(ConvertPixels, TypedCursorsMatchTheGenericPath) {
    std::mt19937 random(11);
    for (int f = 0; f < kFormatCount; ++f) {
        const auto format = static_cast<Format>(f);
        for (int cn = 1; cn <= 4; ++cn) {
            Image image(5, 3, {.format = format, .numChannels = cn});
            const double lo = static_cast<double>(formatMinValue(format));
            const double hi = static_cast<double>(formatMaxValue(format));
            for (Pixel& p : image) {
                for (int c = 0; c < cn; ++c) {
                    const double u = (random() % 10001) / 10000.0;
                    // Spreads u over the whole range and floors to an integer: for int8, u = 0.5
                    // gives -128 + 127.5 = -0.5, stored as -1.
                    p.set(c, isFloatFormat(format) ? u : std::floor(lo + u * (hi - lo)));
                }
            }
            for (int n = 1; n <= 5; ++n) {
                const Image converted = image.convert(n);
                const auto bytes = converted.toUint8List();
                // The reference gets hi as its alpha because convert fills a missing alpha with
                // the format's maximum.
                EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
                          reference(*image.data(), format, n, hi))
                    << toString(format) << " " << cn << " -> " << n;
            }
        }
    }
}

}  // namespace
}  // namespace codec
