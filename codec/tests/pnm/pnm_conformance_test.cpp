// PNM files written by ImageMagick and netpbm, decoded here and by ImageMagick or netpbm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "color/format.h"
#include "formats/pnm_decoder.h"
#include "support/decoded_samples.h"
#include "support/magick_tool.h"
#include "support/reference_files.h"

namespace codec {
namespace {

// Runs each command to write one PNM file, lets ImageMagick turn that file into a flat list of
// samples, and checks PnmDecoder's samples against the list by their largest difference. The
// reference reads the very bytes the decoder reads, so a writer's own rounding cannot count as a
// decoder error.
TEST(PnmConformance, ReferenceWritersAgreeWithImageMagick) {
    const auto magick = test::magickConvertPath();
    // A missing tool fails the test instead of skipping it. FAIL also returns, so the dereference
    // of magick below happens only when a path was found.
    if (!magick || !test::haveTool("pamdepth") || !test::haveTool("pamtopnm")) {
        FAIL() << "needs ImageMagick and netpbm";
    }
    test::ScratchDir dir("pnm_conformance");
    const std::string src = dir.file("src.ppm");
    // The fixed seed gives the same picture on each run, so a failing case can be repeated.
    ASSERT_TRUE(test::runQuietly(*magick + " -seed 5 -size 37x23 plasma: -depth 8 " + src));
    struct Case {
        const char* name;
        std::string command;  // writes the file to test on standard output
        const char* map;
        int depth;
        int tolerance;  // maxvals other than 2^n - 1 round twice in ImageMagick
    };
    const std::string im = *magick + " " + src;
    // The map names the channels to compare, and the depth is 8 for maxvals up to 255 and 16
    // above. Maxval 3 needs no tolerance, since 255 / 3 = 85 exactly; 100 and 1000 are allowed to
    // differ by 1.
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
        // The redirection is added to the end of the command, so in a pipeline it takes the output
        // of the last stage. Each case overwrites the file of the one before.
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
        // A negative difference is a failure too, so the lower bound has to be checked beside the
        // tolerance.
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, c.tolerance);
    }
}

// Every sample value of each maxval, in all four forms, against netpbm's rescaling: a sample is
// scaled once, into its stored format, so the 8 bits the compressor takes from it are netpbm's
// `pamdepth 255`, and above maxval 255 the stored 16 bits are `pamdepth 65535`.
TEST(PnmConformance, MaxvalsScaleOnceAsNetpbmDoes) {
    if (!test::haveTool("pamdepth") || !test::haveTool("pgmtopgm")) FAIL() << "needs netpbm";
    // Maxvals 1, 3, 15 and 255 fill 1, 2, 4 and 8 bits exactly and keep that format. The ones
    // between, such as 2, 7 and 100, are stored as uint8, and 1000 as uint16.
    const struct {
        int maxval;
        Format format;
    } rows[] = {{1, Format::uint1},   {2, Format::uint8},    {3, Format::uint2},
                {7, Format::uint8},   {15, Format::uint4},   {100, Format::uint8},
                {255, Format::uint8}, {1000, Format::uint16}};
    // One row of the values 0..maxval: grey, and colour as (v, maxval - v, v); the raw forms and
    // the references made from the plain ones by netpbm.
    std::vector<std::string> commands;
    for (const auto& row : rows) {
        const std::string m = std::to_string(row.maxval);
        const std::string top = row.maxval > 255 ? "65535" : "255";
        // The row is maxval + 1 wide because it starts at 0: maxval 3 gives "4 1", then "3", then
        // the samples 0 1 2 3. The doubled backslash leaves the \n for the shell's printf to
        // expand.
        const std::string header = std::to_string(row.maxval + 1) + " 1\\n" + m + "\\n";
        commands.push_back("(printf 'P2\\n" + header + "'; seq 0 " + m + ") > {}/" + m + ".p2");
        // With maxval 3 the value 1 becomes the pixel 1 2 1, so swapped or shifted channels would
        // show.
        commands.push_back("(printf 'P3\\n" + header + "'; seq 0 " + m + " | awk '{print $1, " + m +
                           " - $1, $1}') > {}/" + m + ".p3");
        // The commands depend on their order: the raw .p5 and .p6 files come from the plain ones,
        // and the .grey and .colour references from the raw ones.
        commands.push_back("pgmtopgm < {}/" + m + ".p2 > {}/" + m + ".p5");
        commands.push_back("ppmtoppm < {}/" + m + ".p3 > {}/" + m + ".p6");
        commands.push_back("pamdepth " + top + " {}/" + m + ".p5 > {}/" + m + ".grey");
        commands.push_back("pamdepth " + top + " {}/" + m + ".p6 > {}/" + m + ".colour");
    }
    const test::ReferenceFiles dir("pnm-maxval", commands);
    ASSERT_EQ(dir.failed(), "");
    for (const auto& row : rows) {
        const std::string m = std::to_string(row.maxval);
        for (const char* form : {"p2", "p5", "p3", "p6"}) {
            SCOPED_TRACE("maxval " + m + ", " + form);
            // The digit after the p tells the kind: 2 and 5 are grey, 3 and 6 colour. Plain and
            // raw forms of a kind share one reference file.
            const bool grey = form[1] == '2' || form[1] == '5';
            const auto reference =
                test::readPnm(test::readFile(dir.file(m + (grey ? ".grey" : ".colour"))));
            ASSERT_TRUE(reference);
            // Raw samples take two bytes, most significant first, once the maxval passes 255, so
            // the loop steps by two and joins each pair.
            const bool wide = reference->maxval > 255;
            std::vector<int> expected;
            for (size_t i = 0; i < reference->pixels.size(); i += wide ? 2 : 1) {
                const uint8_t* p = &reference->pixels[i];
                expected.push_back(wide ? p[0] << 8 | p[1] : p[0]);
            }
            const std::optional<Image> image =
                PnmDecoder().decode(test::readFile(dir.file(m + "." + form)));
            ASSERT_TRUE(image);
            EXPECT_EQ(image->format(), row.format);
            std::vector<int> actual = test::channelValues(*image);
            // Formats below 8 bits hold unscaled values, so they are widened to compare with a
            // reference of maxval 255: a uint2 sample of 1 must become 85. Wide samples are
            // compared as stored.
            if (!wide) {
                for (int& v : actual) {
                    v = static_cast<int>(convertFormatValueInt(v, row.format, Format::uint8));
                }
            }
            EXPECT_EQ(actual, expected);
        }
    }
}

}  // namespace
}  // namespace codec
