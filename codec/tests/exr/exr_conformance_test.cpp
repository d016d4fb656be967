// Channel values against oiiotool's own decode on files made by oiiotool and the OpenEXR tools:
// every sample type and compression, scan lines and tiles (one level, mipmaps, ripmaps, both
// roundings), noise (whose blocks are stored uncompressed), odd and tiny sizes for PIZ's
// wavelet, grey files and data windows off the origin. oiiotool writes the reference as an
// uncompressed TIFF of 32-bit samples (half samples widened to float, which is exact), so the
// comparison is bit for bit. Skips when the tools are not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "exr_test_util.h"
#include "formats/exr_decoder.h"
#include "util/float16.h"
#include "util/image_exception.h"

namespace codec {
namespace {

using test::Bytes;

struct ToolCase {
    const char* name;
    // Commands that make "in.exr" in the working folder ({} stands for the folder).
    std::vector<std::string> make;
    bool uintSamples = false;
    // The file oiiotool decodes as the reference (oiiotool cannot read ripmaps, and the tiled
    // levels' source holds the same full-resolution pixels).
    const char* reference = "in.exr";
};

void PrintTo(const ToolCase& c, std::ostream* os) {
    for (const std::string& m : c.make) *os << m << "; ";
}

// The 32-bit word of one decoded sample as the reference TIFF holds it.
uint32_t sampleWord(const Image& image, size_t index) {
    const ImageData& data = *image.data();
    switch (image.format()) {
        case Format::float16:
            return std::bit_cast<uint32_t>(Float16::halfValueFloat(data.dataAs<uint16_t>()[index]));
        case Format::float32:
        case Format::uint32:
            return data.dataAs<uint32_t>()[index];
        default:
            return 0;
    }
}

class ExrToolTest : public testing::TestWithParam<ToolCase> {};

TEST_P(ExrToolTest, ChannelsMatchOiiotool) {
    if (!test::haveTool("oiiotool") || !test::haveTool("exrmaketiled")) {
        GTEST_SKIP() << "oiiotool or exrmaketiled (openimageio-tools, openexr) not installed";
    }
    const ToolCase& c = GetParam();
    std::vector<std::string> commands = c.make;
    commands.push_back(std::string("oiiotool --noautocrop {}/") + c.reference + " -d " +
                       (c.uintSamples ? "uint32" : "float") +
                       " --compression none -o:scanline=1 {}/ref.tif");
    const test::ReferenceFiles dir("exr", commands);
    ASSERT_EQ(dir.failed(), "");
    const test::TiffSamples expected = test::readTiffWords(dir.file("ref.tif"));
    ASSERT_GT(expected.words.size(), 0u);

    const Bytes bytes = test::readFile(dir.file("in.exr"));
    ExrDecoder decoder;
    std::optional<Image> image = decoder.decode(bytes);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width(), expected.width);
    ASSERT_EQ(image->height(), expected.height);
    ASSERT_EQ(image->numChannels(), expected.channels);
    ASSERT_EQ(image->data()->elementCount(), expected.words.size());
    size_t mismatches = 0;
    size_t first = 0;
    for (size_t i = 0; i < expected.words.size(); ++i) {
        if (sampleWord(*image, i) != expected.words[i] && mismatches++ == 0) first = i;
    }
    EXPECT_EQ(mismatches, 0u) << "first at sample " << first << " of " << expected.words.size();
}

// Luminance and chroma files as ImageMagick writes them (chroma sampled every second column and
// row), against ImageMagick's own reading. OpenEXR rebuilds the missing chroma samples with a
// wide filter, the decoder by linear interpolation: on a smooth picture they stay close.
TEST(ExrLuminanceChroma, AgreesWithImageMagick) {
    if (!test::haveTool("convert-im6.q16")) GTEST_SKIP() << "ImageMagick is not installed";
    const test::ScratchDir dir("exr-yc");
    for (const char* type : {"YC", "YCA"}) {
        SCOPED_TRACE(type);
        const std::string file = dir.file("yc.exr");
        const std::string raw = dir.file("yc.rgba");
        ASSERT_TRUE(test::runQuietly(
            std::string("convert-im6.q16 -size 62x38 gradient:orange-navy -alpha set -channel A "
                        "-fx 0.25+i/w/2 +channel -define exr:color-type=") +
            type + " " + file));
        ASSERT_TRUE(test::runQuietly("convert-im6.q16 " + file +
                                     " -set colorspace sRGB -depth 16 -endian LSB rgba:" + raw));
        const Bytes ref = test::readFile(raw);
        const std::optional<Image> image = ExrDecoder().decode(test::readFile(file));
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->numChannels(), std::string(type) == "YCA" ? 4 : 3);
        ASSERT_EQ(ref.size(), size_t{8} * image->width() * image->height());
        double worst = 0;
        double sum = 0;
        for (int y = 0; y < image->height(); ++y) {
            for (int x = 0; x < image->width(); ++x) {
                const Pixel p = image->getPixel(x, y);
                for (int c = 0; c < image->numChannels(); ++c) {
                    const size_t at = (static_cast<size_t>(y) * image->width() + x) * 8 + c * 2;
                    const double want = (ref[at] | ref[at + 1] << 8) / 65535.0;
                    const double d = std::abs(std::clamp(p[c], 0.0, 1.0) - want);
                    worst = std::max(worst, d);
                    sum += d;
                }
            }
        }
        // The filters part most where the colour runs dark, and chroma is divided by luminance.
        EXPECT_LT(worst, 16.0 / 255) << "worst difference " << worst * 255 << " of 255";
        const double mean =
            sum / static_cast<double>(image->width() * image->height() * image->numChannels());
        EXPECT_LT(mean, 1.0 / 255) << "mean difference " << mean * 255 << " of 255";
    }
}

const std::string kSmooth =
    "--pattern fill:topleft=0,0,0,1:topright=1,0.5,0,1:bottomleft=0,1,0.25,0.5:bottomright=0.1,"
    "0,1,1 ";

std::string oiio(const std::string& pattern, const std::string& options) {
    return "oiiotool " + pattern + options + " -o {}/in.exr";
}

std::vector<ToolCase> toolCases() {
    std::vector<ToolCase> cases;
    for (const char* comp : {"none", "rle", "zips", "zip", "piz", "pxr24"}) {
        const std::string z = std::string(" --compression ") + comp;
        cases.push_back({"", {oiio(kSmooth + "97x70 4", " -d half" + z)}});
        cases.push_back({"", {oiio("--pattern noise 61x37 4", " -d half" + z)}});
        cases.push_back({"", {oiio(kSmooth + "45x33 3", " -d float" + z)}});
        cases.push_back({"", {oiio("--pattern noise 29x18 3", " -d float" + z)}});
        cases.push_back({"", {oiio(kSmooth + "40x21 3", " -d uint32" + z)}, true});
        cases.push_back({"", {oiio(kSmooth + "1x1 4", " -d half" + z)}});
        cases.push_back({"", {oiio(kSmooth + "50x30 1", " -d half --chnames Y" + z)}});
        cases.push_back({"", {oiio(kSmooth + "33x19 3", " -d half --origin -5-7" + z)}});
        cases.push_back({"", {oiio(kSmooth + "70x50 4", " -d half --tile 16 16" + z)}});
    }
    for (const char* size : {"1x37", "37x1", "2x2", "3x5", "17x33", "64x64", "130x97"}) {
        cases.push_back(
            {"", {oiio(kSmooth + std::string(size) + " 4", " -d half --compression piz")}});
        cases.push_back(
            {"", {oiio(kSmooth + std::string(size) + " 2", " -d float --compression piz")}});
    }
    cases.push_back({"", {oiio(kSmooth + "300x40 2", " -d half --chnames Y,A --compression piz")}});
    cases.push_back({"", {oiio(kSmooth + "40x600 4", " -d half --compression piz")}});
    // A renderer's layer names: the layer's R, G, B and A are the image, read against the
    // plainly named file they were renamed from.
    for (const char* names : {"Combined.R,Combined.G,Combined.B,Combined.A",
                              "ViewLayer.Combined.R,ViewLayer.Combined.G,ViewLayer.Combined.B,"
                              "ViewLayer.Combined.A"}) {
        cases.push_back({"",
                         {oiio(kSmooth + "53x31 4", " -d half --compression zip -o {}/flat.exr"),
                          std::string("oiiotool {}/flat.exr --chnames ") + names +
                              " --compression zip -o {}/in.exr"},
                         false,
                         "flat.exr"});
    }
    for (const char* levels : {"-m", "-m -u", "-r", "-r -u"}) {
        for (const char* comp : {"zip", "piz", "none"}) {
            cases.push_back({"",
                             {oiio(kSmooth + "77x45 4", " -d half -o {}/flat.exr"),
                              std::string("exrmaketiled ") + levels + " -t 32 16 -z " + comp +
                                  " {}/flat.exr {}/in.exr"},
                             false,
                             "flat.exr"});
        }
    }
    static std::vector<std::string> names;
    names.clear();
    for (size_t i = 0; i < cases.size(); ++i) names.push_back("case" + std::to_string(i));
    for (size_t i = 0; i < cases.size(); ++i) cases[i].name = names[i].c_str();
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, ExrToolTest, testing::ValuesIn(toolCases()),
                         [](const testing::TestParamInfo<ToolCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace codec
