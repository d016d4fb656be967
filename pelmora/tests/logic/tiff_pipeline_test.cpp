// TIFF files made by ImageMagick and the libtiff tools, compressed end to end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "logic/compress/compressor_ops.h"
#include "support/reference_files.h"

namespace fs = std::filesystem;

namespace pelmora {
namespace {

using codec::test::haveTool;
using codec::test::readFile;
using codec::test::runQuietly;

TEST(TiffPipeline, TiffInputsCompress) {
    const char* convert = "/usr/bin/convert-im6.q16";
    if (access(convert, X_OK) != 0 || !haveTool("tiffcp")) {
        GTEST_SKIP() << "ImageMagick or tiffcp is not installed";
    }
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("pelmora-tiff-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string rose = std::string(convert) + " rose: -resize 120x80! ";
    ASSERT_TRUE(runQuietly(rose + "-depth 8 -compress none " + (dir / "rgb.tif").string()));
    ASSERT_TRUE(runQuietly(rose + "-depth 16 -colorspace gray -compress none " +
                           (dir / "g16.tif").string()));
    ASSERT_TRUE(
        runQuietly(rose + "-colorspace CMYK -compress none " + (dir / "cmyk.tif").string()));
    ASSERT_TRUE(runQuietly(rose + "-monochrome -depth 1 " + (dir / "bw.tif").string()));
    ASSERT_TRUE(runQuietly(rose + "-colors 40 -type Palette " + (dir / "pal.tif").string()));
    struct Case {
        const char* name;
        std::string make;  // makes name.tif from the sources
    };
    const auto in = [&](const char* f) { return (dir / f).string(); };
    const Case cases[] = {
        {"lzw", "tiffcp -c lzw:2 " + in("rgb.tif")},
        {"pages", "tiffcp -c zip " + in("rgb.tif") + " " + in("pal.tif")},
        {"jpeg tiles", "tiffcp -t -w 64 -l 64 -c jpeg " + in("rgb.tif")},
        {"grey 16-bit", "tiffcp -B -c zip:2 " + in("g16.tif")},
        {"cmyk", "tiffcp -c packbits " + in("cmyk.tif")},
        {"bilevel", "tiffcp -c lzw " + in("bw.tif")},
        {"fax g4", "tiffcp -c g4 " + in("bw.tif")},
        {"fax g3", "tiffcp -f lsb2msb -c g3:2d:fill " + in("bw.tif")},
        {"palette", "tiffcp -c lzw " + in("pal.tif")},
    };
    CompressionSettings settings;
    settings.maxDimension = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string stem = c.name;
        for (char& ch : stem) ch = ch == ' ' ? '_' : ch;
        const fs::path file = dir / ("made_" + stem + ".tif");
        ASSERT_TRUE(runQuietly(c.make + " " + file.string()));
        const auto outcome = CompressorOps::compressSync(file.string(), settings, dir.string());
        ASSERT_TRUE(outcome.ok()) << *outcome.error;
        EXPECT_EQ(*outcome.outputPath, (dir / ("made_" + stem + ".jpg")).string());
        const auto jpeg = codec::decodeImage(readFile(*outcome.outputPath));
        ASSERT_TRUE(jpeg.has_value());
        EXPECT_EQ(jpeg->width(), 60);
        EXPECT_EQ(jpeg->height(), 40);
        // The rose's petals: red well above blue in the middle of the picture.
        const codec::Pixel p = jpeg->getPixel(30, 20);
        if (stem != "bilevel" && stem != "grey_16-bit" && stem.rfind("fax", 0) != 0) {
            EXPECT_GT(p.r(), p.b() + 40);
        }
    }
    // The fax pages hold the bilevel page's pixels, so their outputs look the same.
    const auto bilevel = codec::decodeImage(readFile(dir / "made_bilevel.jpg"));
    ASSERT_TRUE(bilevel.has_value());
    for (const char* fax : {"made_fax_g4.jpg", "made_fax_g3.jpg"}) {
        SCOPED_TRACE(fax);
        const auto image = codec::decodeImage(readFile(dir / fax));
        ASSERT_TRUE(image.has_value());
        const auto a = image->toUint8List();
        const auto b = bilevel->toUint8List();
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pelmora
