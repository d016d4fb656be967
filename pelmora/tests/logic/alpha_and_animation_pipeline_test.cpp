// WebP with alpha, animated WebP and GIF, and OpenEXR files whose channels are not plain R, G and
// B, through the whole compression pipeline: transparent parts come out white, an animation gives
// its first frame, and a file whose channels hold no picture fails instead of giving black.
#include <string>
#include <vector>

#include "pipeline_folder_test.h"

namespace pelmora {
namespace {

using codec::test::haveTool;
using codec::test::readFile;
using codec::test::runQuietly;

class AlphaAndAnimationPipeline : public PipelineFolderTest {
  protected:
    void SetUp() override { prepare("alpha", {kConvert, "cwebp", "img2webp"}); }
};

void expectNear(const codec::Image& image, int x, int y, int r, int g, int b) {
    ASSERT_GT(image.width(), x);
    ASSERT_GT(image.height(), y);
    const codec::Pixel p = image.getPixel(x, y);
    EXPECT_NEAR(p.r(), r, 12) << x << "," << y;
    EXPECT_NEAR(p.g(), g, 12) << x << "," << y;
    EXPECT_NEAR(p.b(), b, 12) << x << "," << y;
}

TEST_F(AlphaAndAnimationPipeline, WebPWithAlphaIsFlattenedOnWhite) {
    // Red on the left half, transparent on the right.
    const std::string png = path("half.png");
    ASSERT_TRUE(runQuietly(std::string(kConvert) +
                           " -size 64x32 xc:none -fill red -draw 'rectangle 0,0 31,31' " + png));
    const struct {
        const char* name;
        const char* options;
    } cases[] = {
        {"lossy with an alpha plane", "-q 90 -alpha_q 100"},
        {"lossless RGBA", "-lossless"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string webp = path("half.webp");
        ASSERT_TRUE(
            runQuietly("cwebp -quiet " + std::string(c.options) + " " + png + " -o " + webp));
        const codec::Image jpeg = compressed(webp);
        EXPECT_EQ(jpeg.width(), 64);
        expectNear(jpeg, 8, 16, 254, 0, 0);
        expectNear(jpeg, 56, 16, 255, 255, 255);
    }
}

TEST_F(AlphaAndAnimationPipeline, AnimationsGiveTheirFirstFrame) {
    std::vector<std::string> frames;
    for (const char* colour : {"red", "lime", "blue"}) {
        frames.push_back(path(std::string(colour) + ".png"));
        ASSERT_TRUE(
            runQuietly(std::string(kConvert) + " -size 48x40 xc:" + colour + " " + frames.back()));
    }
    const std::string all = frames[0] + " " + frames[1] + " " + frames[2];
    const struct {
        const char* file;
        std::string make;
    } cases[] = {
        {"anim.webp", "img2webp -loop 0 -lossy -d 100 " + all + " -o " + path("anim.webp")},
        {"anim.gif", std::string(kConvert) + " -delay 10 " + all + " -loop 0 " + path("anim.gif")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(runQuietly(c.make));
        const auto decoded = codec::decodeImage(readFile(path(c.file)));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->numFrames(), 3);
        const codec::Image jpeg = compressed(path(c.file));
        EXPECT_EQ(jpeg.width(), 48);
        EXPECT_EQ(jpeg.numFrames(), 1);
        expectNear(jpeg, 24, 20, 254, 0, 0);
    }
}

TEST_F(AlphaAndAnimationPipeline, OpenExrChannelsBecomeColourOrAFailure) {
    if (!haveTool("oiiotool")) FAIL() << "oiiotool is not installed";
    // Luminance and subsampled chroma of red beside blue, as ImageMagick writes them.
    const std::string yc = path("yc.exr");
    ASSERT_TRUE(runQuietly(std::string(kConvert) +
                           " -size 64x16 xc:red -fill blue -draw 'rectangle 32,0 63,15' "
                           "-define exr:color-type=YC " +
                           yc));
    codec::Image jpeg = compressed(yc);
    EXPECT_EQ(jpeg.width(), 64);
    expectNear(jpeg, 8, 8, 254, 0, 0);
    expectNear(jpeg, 56, 8, 0, 0, 254);
    // A renderer's layer names.
    const std::string layered = path("layered.exr");
    ASSERT_TRUE(
        runQuietly("oiiotool --pattern constant:color=0,1,0 32x16 3 --chnames "
                   "Combined.R,Combined.G,Combined.B -o " +
                   layered));
    jpeg = compressed(layered);
    expectNear(jpeg, 16, 8, 0, 255, 0);
    // Only a depth channel: no picture to show, so the file fails.
    const std::string depth = path("depth.exr");
    ASSERT_TRUE(
        runQuietly("oiiotool --pattern constant:color=0.5 32x16 1 --chnames Z -o " + depth));
    const auto outcome = CompressorOps::compressSync(depth, CompressionSettings{}, dir_.string());
    EXPECT_FALSE(outcome.ok());
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_NE(outcome.error->find("EXR image without colour channels"), std::string::npos)
        << *outcome.error;
}

}  // namespace
}  // namespace pelmora
