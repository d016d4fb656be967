// TIFF files made by ImageMagick and the libtiff tools, compressed end to end.
#include <algorithm>
#include <string>

#include "pipeline_folder_test.h"

namespace pelmora {
namespace {

using codec::test::readFile;
using codec::test::runQuietly;

// The fixture names the two tools the test runs: ImageMagick's convert for the sources and
// libtiff's tiffcp for the variants.
class TiffPipeline : public PipelineFolderTest {
  protected:
    void SetUp() override { prepare("tiff", {kConvert, "tiffcp"}); }
};

TEST_F(TiffPipeline, TiffInputsCompress) {
    ASSERT_TRUE(makeRose("-depth 8 -compress none " + path("rgb.tif")));
    ASSERT_TRUE(makeRose("-depth 16 -colorspace gray -compress none " + path("g16.tif")));
    ASSERT_TRUE(makeRose("-colorspace CMYK -compress none " + path("cmyk.tif")));
    ASSERT_TRUE(makeRose("-monochrome -depth 1 " + path("bw.tif")));
    ASSERT_TRUE(makeRose("-colors 40 -type Palette " + path("pal.tif")));
    struct Case {
        const char* name;
        std::string make;  // makes name.tif from the sources
    };
    const auto in = [&](const char* f) { return path(f); };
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
    // Each variant, whatever its compression or layout, must come out 60 wide and 40 high under
    // this limit.
    settings.maxDimension = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string stem = c.name;
        // A space would split the file name into two arguments on the command line, so "fax g4"
        // becomes made_fax_g4.tif.
        for (char& ch : stem) ch = ch == ' ' ? '_' : ch;
        const std::string file = path("made_" + stem + ".tif");
        ASSERT_TRUE(runQuietly(c.make + " " + file));
        const codec::Image jpeg = compressed(file, settings);
        EXPECT_EQ(lastOutput_, path("made_" + stem + ".jpg"));
        // The width stops the test when it is wrong, because the pixel at (30, 20) is read next.
        ASSERT_EQ(jpeg.width(), 60);
        EXPECT_EQ(jpeg.height(), 40);
        // The rose's petals: red well above blue in the middle of the picture.
        const codec::Pixel p = jpeg.getPixel(30, 20);
        // Pages without colour have no red to find. The stem already has its underscores here, so
        // the grey case is spelled "grey_16-bit", and rfind at position 0 matches both fax names
        // by their prefix.
        if (stem != "bilevel" && stem != "grey_16-bit" && stem.rfind("fax", 0) != 0) {
            EXPECT_GT(p.r(), p.b() + 40);
        }
    }
    // The fax pages hold the bilevel page's pixels, so their outputs look the same.
    const auto bilevel = codec::decodeImage(readFile(path("made_bilevel.jpg")));
    // The loop above wrote these JPEGs, so this part needs the bilevel and both fax cases to have
    // run.
    ASSERT_TRUE(bilevel.has_value());
    for (const char* fax : {"made_fax_g4.jpg", "made_fax_g3.jpg"}) {
        SCOPED_TRACE(fax);
        const auto image = codec::decodeImage(readFile(path(fax)));
        ASSERT_TRUE(image.has_value());
        const auto a = image->toUint8List();
        const auto b = bilevel->toUint8List();
        // The comparison runs over the length of a, so b must hold at least as many bytes; the
        // loop expects 60 by 40 for both.
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
    }
}

}  // namespace
}  // namespace pelmora
