// BMP, ICO, TGA and PNM files made by ImageMagick, compressed end to end.
#include <gtest/gtest.h>
#include <unistd.h>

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

using codec::test::readFile;
using codec::test::runQuietly;

TEST(BitmapFormatsPipeline, BmpIcoTgaAndPnmInputsCompress) {
    const char* convert = "/usr/bin/convert-im6.q16";
    if (access(convert, X_OK) != 0) GTEST_SKIP() << "ImageMagick is not installed";
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("pelmora-bitmaps-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string rose = std::string(convert) + " rose: -resize 120x80! ";
    struct Case {
        const char* file;
        std::string make;  // the command's tail: options and the output
    };
    const Case cases[] = {
        {"rgb24.bmp", "-type TrueColor BMP3:"},
        {"pal8.bmp", "-colors 200 -type Palette BMP3:"},
        {"rle8.bmp", "-colors 200 -type Palette -compress RLE BMP3:"},
        {"alpha.bmp",
         "-alpha set -channel A -evaluate set 80% +channel -define bmp:format=bmp4 BMP:"},
        {"rle.tga", "-compress RLE "},
        {"plain.tga", "-compress none "},
        {"p6.ppm", "PPM:"},
        {"p3.ppm", "-compress none PPM:"},
        {"p5.pgm", "-colorspace gray "},
        {"icon.ico", "-define icon:auto-resize=120,48,16 "},
    };
    CompressionSettings settings;
    settings.maxDimension = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = dir / c.file;
        const std::string tail = c.make;
        const std::string target = tail + file.string();
        ASSERT_TRUE(runQuietly(rose + target));
        const auto outcome = CompressorOps::compressSync(file.string(), settings, dir.string());
        ASSERT_TRUE(outcome.ok()) << *outcome.error;
        const auto jpeg = codec::decodeImage(readFile(*outcome.outputPath));
        ASSERT_TRUE(jpeg.has_value());
        EXPECT_EQ(std::max(jpeg->width(), jpeg->height()), 60);
        // The rose's petals: red well above blue in the middle of the picture.
        const codec::Pixel p = jpeg->getPixel(jpeg->width() / 2, jpeg->height() / 2);
        if (std::string(c.file) != "p5.pgm") {
            EXPECT_GT(p.r(), p.b() + 40);
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pelmora
