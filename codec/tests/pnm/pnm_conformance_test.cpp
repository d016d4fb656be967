// PNM files written by ImageMagick and netpbm, decoded here and by ImageMagick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/pnm_decoder.h"
#include "support/decoded_samples.h"
#include "support/magick_tool.h"
#include "support/reference_files.h"

namespace codec {
namespace {

TEST(PnmConformance, ReferenceWritersAgreeWithImageMagick) {
    const auto magick = test::magickConvertPath();
    if (!magick || !test::haveTool("pamdepth") || !test::haveTool("pamtopnm")) {
        FAIL() << "needs ImageMagick and netpbm";
    }
    test::ScratchDir dir("pnm_conformance");
    const std::string src = dir.file("src.ppm");
    ASSERT_TRUE(test::runQuietly(*magick + " -seed 5 -size 37x23 plasma: -depth 8 " + src));
    struct Case {
        const char* name;
        std::string command;  // writes the file to test on standard output
        const char* map;
        int depth;
        int tolerance;  // maxvals other than 2^n - 1 round twice in ImageMagick
    };
    const std::string im = *magick + " " + src;
    const std::vector<Case> cases = {
        {"raw ppm", "cat " + src, "rgb", 8, 0},
        {"plain ppm (ImageMagick)", im + " -compress none ppm:-", "rgb", 8, 0},
        {"raw pgm (ImageMagick)", im + " -colorspace gray pgm:-", "gray", 8, 0},
        {"plain pgm (netpbm)", "ppmtopgm " + src + " | pamtopnm -plain", "gray", 8, 0},
        {"plain pbm (netpbm)", "ppmtopgm " + src + " | pgmtopbm | pamtopnm -plain", "gray", 8, 0},
        {"plain pbm (ImageMagick)", im + " -monochrome -compress none pbm:-", "gray", 8, 0},
        {"plain pbm (pbmmake)", "pbmmake -gray 37 23 | pnmtoplainpnm", "gray", 8, 0},
        {"raw ppm maxval 100", "pamdepth 100 " + src, "rgb", 8, 1},
        {"plain ppm maxval 100", "pamdepth 100 " + src + " | pamtopnm -plain", "rgb", 8, 1},
        {"raw pgm maxval 3", "ppmtopgm " + src + " | pamdepth 3", "gray", 8, 0},
        {"raw ppm maxval 65535", "pamdepth 65535 " + src, "rgb", 16, 0},
        {"plain ppm maxval 65535", "pamdepth 65535 " + src + " | pamtopnm -plain", "rgb", 16, 0},
        {"raw pgm maxval 65535", "ppmtopgm " + src + " | pamdepth 65535", "gray", 16, 0},
        {"raw pgm maxval 1000", "ppmtopgm " + src + " | pamdepth 1000", "gray", 16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("case.pnm");
        ASSERT_TRUE(test::runQuietly(c.command + " > " + file));
        const auto reference = test::magickSamples(file, c.map, c.depth);
        ASSERT_TRUE(reference);
        PnmDecoder decoder;
        const std::optional<Image> image = decoder.decode(test::readFile(file));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 37);
        EXPECT_EQ(image->height(), 23);
        const int difference =
            test::maxDifference(test::mapSamples(*image, c.map, c.depth), *reference);
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, c.tolerance);
    }
}

}  // namespace
}  // namespace codec
