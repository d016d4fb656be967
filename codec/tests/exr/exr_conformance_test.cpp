// Channel values against oiiotool's own decode on files made by oiiotool and the OpenEXR tools:
// every sample type and compression, scan lines and tiles (one level, mipmaps, ripmaps, both
// roundings), noise (whose blocks are stored uncompressed), odd and tiny sizes for PIZ's
// wavelet, grey files and data windows off the origin. oiiotool writes the reference as an
// uncompressed TIFF of 32-bit samples (half samples widened to float, which is exact), so the
// comparison is bit for bit. Fails when the tools are not installed.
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
    // Names this case's files in the shared folder: <file>.in.exr, <file>.ref.tif.
    std::string file;
    // oiiotool arguments that make the picture and say how it is written: data type,
    // compression, tiles.
    std::string image;
    // oiiotool arguments that turn the picture, written first as <file>.flat.exr, into in.exr.
    std::string rename;
    // exrmaketiled options that make in.exr from flat.exr.
    std::string levels;
    bool uintSamples = false;

    // oiiotool cannot read ripmaps, and a renamed or tiled file holds the flat file's pixels.
    bool fromFlat() const { return !rename.empty() || !levels.empty(); }
};

void PrintTo(const ToolCase& c, std::ostream* os) {
    *os << c.image << (c.rename.empty() ? "" : " then ") << c.rename
        << (c.levels.empty() ? "" : " then exrmaketiled ") << c.levels;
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

const std::vector<ToolCase>& toolCases();

// Every case's files in one folder. oiiotool spends about a second starting up and little on
// these small pictures, so one process writes every case's file and a second reads each back as
// the reference. Output settings carry over to the next output in one oiiotool run, so each case
// sets its own; without --nosoftwareattrib each file would hold the whole command line.
const test::ReferenceFiles& referenceFiles() {
    static const test::ReferenceFiles files("exr", [] {
        std::string make = "oiiotool --nosoftwareattrib";
        std::string read = "oiiotool --nosoftwareattrib --noautocrop";
        std::vector<std::string> commands;
        for (const ToolCase& c : toolCases()) {
            const std::string at = " {}/" + c.file;
            make += " --scanline " + c.image;
            if (c.fromFlat()) make += " -o" + at + ".flat.exr";
            if (c.levels.empty()) make += " " + c.rename + " -o" + at + ".in.exr";
            if (!c.levels.empty()) {
                commands.push_back("exrmaketiled " + c.levels + at + ".flat.exr" + at + ".in.exr");
            }
            read += at + (c.fromFlat() ? ".flat.exr" : ".in.exr") + " -d " +
                    (c.uintSamples ? "uint32" : "float") + " --compression none -o:scanline=1" +
                    at + ".ref.tif";
        }
        commands.insert(commands.begin(), make);
        commands.push_back(read);
        return commands;
    }());
    return files;
}

class ExrToolTest : public testing::TestWithParam<ToolCase> {};

TEST_P(ExrToolTest, ChannelsMatchOiiotool) {
    if (!test::haveTool("oiiotool") || !test::haveTool("exrmaketiled")) {
        FAIL() << "oiiotool or exrmaketiled (openimageio-tools, openexr) not installed";
    }
    const ToolCase& c = GetParam();
    const test::ReferenceFiles& dir = referenceFiles();
    ASSERT_EQ(dir.failed(), "");
    const test::TiffSamples expected = test::readTiffWords(dir.file(c.file + ".ref.tif"));
    ASSERT_GT(expected.words.size(), 0u);

    const Bytes bytes = test::readFile(dir.file(c.file + ".in.exr"));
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
    if (!test::haveTool("convert-im6.q16")) FAIL() << "ImageMagick is not installed";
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

std::vector<ToolCase> makeToolCases() {
    std::vector<ToolCase> cases;
    const auto add = [&](const std::string& image, bool uintSamples = false) {
        cases.push_back({"", image, "", "", uintSamples});
    };
    for (const char* comp : {"none", "rle", "zips", "zip", "piz", "pxr24"}) {
        const std::string z = std::string(" --compression ") + comp;
        add(kSmooth + "97x70 4 -d half" + z);
        add("--pattern noise 61x37 4 -d half" + z);
        add(kSmooth + "45x33 3 -d float" + z);
        add("--pattern noise 29x18 3 -d float" + z);
        add(kSmooth + "40x21 3 -d uint32" + z, true);
        add(kSmooth + "1x1 4 -d half" + z);
        add(kSmooth + "50x30 1 -d half --chnames Y" + z);
        add(kSmooth + "33x19 3 -d half --origin -5-7" + z);
        add(kSmooth + "70x50 4 -d half --tile 16 16" + z);
    }
    for (const char* size : {"1x37", "37x1", "2x2", "3x5", "17x33", "64x64", "130x97"}) {
        add(kSmooth + size + " 4 -d half --compression piz");
        add(kSmooth + size + " 2 -d float --compression piz");
    }
    add(kSmooth + "300x40 2 -d half --chnames Y,A --compression piz");
    add(kSmooth + "40x600 4 -d half --compression piz");
    // A renderer's layer names: the layer's R, G, B and A are the image, read against the
    // plainly named file they were renamed from.
    for (const char* names : {"Combined.R,Combined.G,Combined.B,Combined.A",
                              "ViewLayer.Combined.R,ViewLayer.Combined.G,ViewLayer.Combined.B,"
                              "ViewLayer.Combined.A"}) {
        cases.push_back({"", kSmooth + "53x31 4 -d half --compression zip",
                         std::string("--chnames ") + names, "", false});
    }
    for (const char* levels : {"-m", "-m -u", "-r", "-r -u"}) {
        for (const char* comp : {"zip", "piz", "none"}) {
            cases.push_back({"", kSmooth + "77x45 4 -d half --compression zip", "",
                             std::string(levels) + " -t 32 16 -z " + comp, false});
        }
    }
    for (size_t i = 0; i < cases.size(); ++i) cases[i].file = "case" + std::to_string(i);
    return cases;
}

const std::vector<ToolCase>& toolCases() {
    static const std::vector<ToolCase> cases = makeToolCases();
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, ExrToolTest, testing::ValuesIn(toolCases()),
                         [](const testing::TestParamInfo<ToolCase>& info) {
                             return info.param.file;
                         });

}  // namespace
}  // namespace codec
