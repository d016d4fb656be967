// Bitmaps written by ImageMagick and netpbm, decoded here and by ImageMagick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/bmp_decoder.h"
#include "support/decoded_samples.h"
#include "support/magick_tool.h"
#include "support/reference_files.h"

namespace codec {
namespace {

// Collects the shell commands in one list, hands them to ReferenceFiles, then checks each case
// twice: the file's header against what the case declares, and the decoded pixels against
// ImageMagick's RGBA of the same file.
TEST(BmpConformance, ReferenceWritersAgreeWithImageMagick) {
    const auto magick = test::magickConvertPath();
    // A missing tool fails the test rather than skipping it, and FAIL returns here, so magick can
    // be dereferenced below.
    if (!magick || !test::haveTool("ppmtobmp")) FAIL() << "needs ImageMagick and netpbm";
    const std::string src = "{}/src.ppm";
    const std::string withAlpha = "{}/alpha.png";
    // Both sources come first because the cases' commands read them. A width of 37 makes rows need
    // padding: 24-bit rows hold 111 bytes and fill 112, 1-bit rows hold 5 and fill 8.
    std::vector<std::string> commands = {
        *magick + " -seed 5 -size 37x23 plasma: -depth 8 " + src,
        *magick + " " + src + " \\( -size 37x23 gradient: \\) -alpha off " +
            "-compose copy_opacity -composite -depth 8 " + withAlpha,
    };
    struct Case {
        const char* name;
        std::string command;  // writes the file to test to standard output
        int bitsPerPixel;     // as the file declares it
        int compression;      // -1: the OS/2 header has none
        int tolerance = 0;    // 5- and 6-bit fields widen truncated here, rounded there
    };
    const std::string im = *magick + " " + src;
    const std::string ima = *magick + " " + withAlpha;
    const std::vector<Case> cases = {
        {"BMP3 24 bits", im + " BMP3:-", 24, 0},
        {"BMP3 8 bits", im + " -colors 200 -type palette -compress none BMP3:-", 8, 0},
        {"BMP3 4 bits", im + " -colors 16 -type palette -compress none BMP3:-", 4, 0},
        {"BMP3 1 bit", im + " -monochrome -type bilevel BMP3:-", 1, 0},
        {"BMP3 rle8", im + " -colors 200 -type palette -compress rle BMP3:-", 8, 1},
        {"BMP4 with alpha", ima + " -define bmp:format=bmp4 BMP:-", 32, 3},
        {"BMP5 with alpha", ima + " BMP:-", 32, 3},
        {"BMP2 8 bits", im + " -colors 100 -type palette BMP2:-", 8, -1},
        {"RGB565", im + " -define bmp:subtype=RGB565 BMP:-", 16, 3, 1},
        {"ppmtobmp", "ppmtobmp " + src, 24, 0},
        {"ppmtobmp -os2", "ppmtobmp -os2 " + src, 24, -1},
        {"ppmtobmp -os2 8 bits", *magick + " " + src + " -colors 100 ppm:- | ppmtobmp -os2 -bpp 8",
         8, -1},
        {"ppmtobmp 1 bit", *magick + " " + src + " -monochrome ppm:- | ppmtobmp -bpp 1", 1, 0},
    };
    // Every case's file and ImageMagick's RGBA of it, made once a run.
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string file = "{}/case" + std::to_string(i) + ".bmp";
        commands.push_back(cases[i].command + " > " + file);
        // Converts the BMP just written, not the source picture, so colours lost to a palette or
        // to 1 bit do not count as differences.
        commands.push_back(*magick + " '" + file + "' -depth 8 rgba:'" + file + ".rgba'");
    }
    const test::ReferenceFiles dir("bmp", commands);
    ASSERT_EQ(dir.failed(), "");
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("case" + std::to_string(i) + ".bmp");
        const std::vector<uint8_t> bytes = test::readFile(file);
        // Covers the 14-byte file header and what follows through the compression field at bytes
        // 30 to 33, so the indexing below stays inside.
        ASSERT_GE(bytes.size(), 34u);
        const uint32_t headerSize = bytes[14] | bytes[15] << 8;
        // The 12-byte OS/2 header has 16-bit width and height, which puts the bit count at byte
        // 24; the longer headers have 32-bit ones, which puts it at 28.
        if (headerSize == 12) {
            EXPECT_EQ(c.compression, -1);
            EXPECT_EQ(bytes[24] | bytes[25] << 8, c.bitsPerPixel);
        } else {
            EXPECT_EQ(bytes[28] | bytes[29] << 8, c.bitsPerPixel);
            // A byte is never negative, so a case that expects -1 fails here if its file has a
            // longer header.
            EXPECT_EQ(bytes[30], c.compression);
        }
        const std::vector<uint8_t> raw = test::readFile(file + ".rgba");
        ASSERT_FALSE(raw.empty());
        const std::vector<uint16_t> reference(raw.begin(), raw.end());
        BmpDecoder decoder;
        const std::optional<Image> image = decoder.decode(bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 37);
        EXPECT_EQ(image->height(), 23);
        const int difference = test::maxDifference(test::mapSamples(*image, "rgba", 8), reference);
        // The upper bound alone would let a negative result pass.
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, c.tolerance);
    }
}

}  // namespace
}  // namespace codec
