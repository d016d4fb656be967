// PSD files written by ImageMagick, decoded here and by ImageMagick ('file.psd[0]', the merged
// image), compared sample by sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/psd_decoder.h"
#include "support/magick_tool.h"

namespace codec {
namespace {

TEST(PsdConformance, MergedImageMatchesImageMagick) {
    if (!test::magickConvertPath()) FAIL() << "ImageMagick's convert is not installed";
    // Opaque on the left half, translucent on the right.
    const std::string alpha = "-alpha set -channel A -fx 'i < w/2 ? 1 : (j+1)/(h+1)' +channel";
    const struct {
        const char* name;
        std::string arguments;
        int channels;
        int tolerance;  // largest difference of any compared sample
    } cases[] = {
        {"RGB raw", "rose: -depth 8 -compress None", 3, 0},
        {"RGB run-length", "rose: -depth 8 -compress RLE", 3, 0},
        {"RGB 16-bit", "rose: -depth 16 -compress RLE", 3, 0},
        // Ours keeps the high byte of a 16-bit sample; ImageMagick rounds.
        {"grey 16-bit raw", "rose: -colorspace Gray -depth 16 -compress None", 1, 1},
        {"grey", "rose: -colorspace Gray -depth 8", 1, 0},
        {"CMYK", "rose: -colorspace CMYK -depth 8", 4, 0},
        {"Lab", "rose: -colorspace Lab -depth 8", 3, 0},
        {"RGB with alpha", "rose: -depth 8 " + alpha, 4, 0},
        {"RGB 16-bit with alpha", "rose: -depth 16 " + alpha, 4, 1},
        {"grey with alpha", "rose: -colorspace Gray -depth 8 " + alpha, 2, 0},
        {"CMYK with alpha", "rose: -colorspace CMYK -depth 8 " + alpha, 5, 0},
        {"several layers",
         "rose: -depth 8 \\( rose: -resize 50% \\) \\( rose: -flop -crop 30x20+5+5 " + alpha +
             " \\) -compress RLE",
         3, 0},
    };
    for (const auto& c : cases) {
        const auto file = test::magickWrite(c.arguments, "psd");
        ASSERT_TRUE(file) << c.name;
        const bool grey = c.channels <= 2;
        const bool withAlpha = c.channels == 2 || c.channels >= 4;
        const auto colors = test::magickRead(*file, "psd", "[0]", "", grey ? "gray" : "rgb");
        ASSERT_TRUE(colors) << c.name;
        std::optional<std::vector<uint8_t>> alphas;
        if (withAlpha) alphas = test::magickRead(*file, "psd", "[0]", "-alpha extract", "gray");
        ASSERT_EQ(alphas.has_value(), withAlpha) << c.name;

        std::optional<Image> image = PsdDecoder().decode(*file);
        ASSERT_TRUE(image) << c.name;
        ASSERT_EQ(image->width(), 70) << c.name;
        ASSERT_EQ(image->height(), 46) << c.name;
        ASSERT_EQ(image->numChannels(), c.channels) << c.name;
        const auto got = image->toUint8List();
        const int colorCount = grey ? 1 : 3;
        const int alphaAt = grey ? 1 : 3;
        ASSERT_EQ(colors->size(), got.size() / c.channels * colorCount) << c.name;
        int worst = 0;
        size_t compared = 0;
        for (size_t q = 0; q < got.size() / c.channels; ++q) {
            const uint8_t* p = got.data() + q * c.channels;
            if (withAlpha) worst = std::max(worst, std::abs(p[alphaAt] - (*alphas)[q]));
            // Translucent colours are stored over white and taken off it again on reading;
            // the two readers do that differently, so colours are compared where opaque.
            if (withAlpha && p[alphaAt] != 255) continue;
            ++compared;
            for (int k = 0; k < colorCount; ++k) {
                worst = std::max(worst, std::abs(p[k] - (*colors)[q * colorCount + k]));
            }
        }
        EXPECT_LE(worst, c.tolerance) << c.name;
        EXPECT_GE(compared, got.size() / c.channels / 2) << c.name;
    }
}

}  // namespace
}  // namespace codec
