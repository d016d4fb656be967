// TGA files written by ImageMagick and netpbm, decoded here, by ImageMagick and by netpbm.
// ImageMagick 6.9 reads every file as if its rows were stored top down (and writes its own top
// down under a bottom-up descriptor): its samples are compared with the rows turned over, while
// netpbm's reader, which honours the descriptor, is compared as it stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/tga_decoder.h"
#include "support/decoded_samples.h"
#include "support/magick_tool.h"
#include "support/reference_files.h"

namespace codec {
namespace {

TEST(TgaConformance, ReferenceWritersAgreeWithImageMagick) {
    const auto magick = test::magickConvertPath();
    if (!magick || !test::haveTool("ppmtotga")) FAIL() << "needs ImageMagick and netpbm";
    test::ScratchDir dir("tga_conformance");
    const std::string src = dir.file("src.ppm");
    const std::string withAlpha = dir.file("alpha.png");
    ASSERT_TRUE(test::runQuietly(*magick + " -seed 5 -size 37x23 plasma: -depth 8 " + src));
    ASSERT_TRUE(test::runQuietly(*magick + " " + src + " \\( -size 37x23 gradient: \\) " +
                                 "-alpha off -compose copy_opacity -composite -depth 8 " +
                                 withAlpha));
    struct Case {
        const char* name;
        std::string command;  // writes the file to test to standard output
        int type;             // as the header declares it
        int depth;
    };
    const std::string im = *magick + " " + src;
    const std::string ima = *magick + " " + withAlpha;
    const std::vector<Case> cases = {
        {"plain 24 bits", im + " -compress none TGA:-", 2, 24},
        {"run-length 24 bits", im + " -compress rle TGA:-", 10, 24},
        {"colour-mapped", im + " -colors 200 -type palette -compress none TGA:-", 1, 8},
        {"run-length colour-mapped", im + " -colors 200 -type palette -compress rle TGA:-", 9, 8},
        {"32 bits with alpha", ima + " -compress none TGA:-", 2, 32},
        {"run-length 32 bits with alpha", ima + " -compress rle TGA:-", 10, 32},
        {"ppmtotga", "ppmtotga -rgb -norle " + src, 2, 24},
        {"ppmtotga run-length", "ppmtotga -rgb " + src, 10, 24},
        {"ppmtotga colour-mapped", im + " -colors 100 ppm:- | ppmtotga -cmap", 9, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("case.tga");
        ASSERT_TRUE(test::runQuietly(c.command + " > " + file));
        const std::vector<uint8_t> bytes = test::readFile(file);
        ASSERT_GE(bytes.size(), 18u);
        EXPECT_EQ(bytes[2], c.type);
        EXPECT_EQ(bytes[16], c.depth);
        auto magickRows = test::magickSamples(file, "rgba", 8);
        ASSERT_TRUE(magickRows);
        std::vector<uint16_t> reference;
        for (size_t y = 23; y-- > 0;) {
            reference.insert(reference.end(), magickRows->begin() + y * 37 * 4,
                             magickRows->begin() + (y + 1) * 37 * 4);
        }
        const std::string netpbm = dir.file("netpbm.ppm");
        ASSERT_TRUE(test::runQuietly("tgatoppm " + file + " > " + netpbm));
        const auto netpbmRgb = test::magickSamples(netpbm, "rgb", 8);
        ASSERT_TRUE(netpbmRgb);
        TgaDecoder decoder;
        const std::optional<Image> image = decoder.decode(bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 37);
        EXPECT_EQ(image->height(), 23);
        EXPECT_EQ(test::maxDifference(test::mapSamples(*image, "rgba", 8), reference), 0);
        EXPECT_EQ(test::maxDifference(test::mapSamples(*image, "rgb", 8), *netpbmRgb), 0);
    }
}

// Colour-mapped files whose indices take 16 bits, which no writer at hand makes: netpbm reads
// each index as its little-endian value (ImageMagick takes such pixels for colours; neither
// reads 24-bit indices as indices, so those are covered by the decoder's own tests only).
TEST(TgaConformance, WideIndicesAgreeWithNetpbm) {
    if (!test::haveTool("tgatoppm")) FAIL() << "needs netpbm";
    test::ScratchDir dir("tga_wide_indices");
    const int depth = 16;
    const int width = 23, height = 5, entries = 200;
    std::vector<uint8_t> file = {
        0, 1,     1, 0,      0, static_cast<uint8_t>(entries), 0, 24, 0, 0, 0,
        0, width, 0, height, 0, static_cast<uint8_t>(depth),   0};
    for (int i = 0; i < entries; ++i) {
        file.insert(file.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                 static_cast<uint8_t>(i * 7)});
    }
    for (int p = 0; p < width * height; ++p) {
        const int index = (p * 37) % entries;
        file.push_back(static_cast<uint8_t>(index));
        for (int b = 1; b < depth / 8; ++b) file.push_back(0);
    }
    const std::string tga = dir.file("wide.tga");
    const std::string ppm = dir.file("wide.ppm");
    test::writeFile(tga, file);
    ASSERT_TRUE(test::runQuietly("tgatoppm " + tga + " > " + ppm));
    const auto expected = test::magickSamples(ppm, "rgb", 8);
    ASSERT_TRUE(expected);
    const std::optional<Image> image = TgaDecoder().decode(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(test::maxDifference(test::mapSamples(*image, "rgb", 8), *expected), 0);
}

}  // namespace
}  // namespace codec
