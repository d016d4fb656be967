// BMP, ICO, TGA and PNM files made by ImageMagick, compressed end to end.
#include <algorithm>
#include <string>

#include "pipeline_folder_test.h"

namespace pelmora {
namespace {

class BitmapFormatsPipeline : public PipelineFolderTest {
  protected:
    void SetUp() override { prepare("bitmaps", {kConvert}); }
};

TEST_F(BitmapFormatsPipeline, BmpIcoTgaAndPnmInputsCompress) {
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
        ASSERT_TRUE(makeRose(c.make + path(c.file)));
        const codec::Image jpeg = compressed(path(c.file), settings);
        ASSERT_EQ(std::max(jpeg.width(), jpeg.height()), 60);
        // The rose's petals: red well above blue in the middle of the picture.
        const codec::Pixel p = jpeg.getPixel(jpeg.width() / 2, jpeg.height() / 2);
        if (std::string(c.file) != "p5.pgm") {
            EXPECT_GT(p.r(), p.b() + 40);
        }
    }
}

}  // namespace
}  // namespace pelmora
