// TIFF files made by ImageMagick and the libtiff tools, decoded here and by ImageMagick.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "exif/exif_data.h"
#include "formats/tiff_decoder.h"
#include "support/magick_tool.h"
#include "support/reference_files.h"
#include "util/image_exception.h"

namespace codec {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

using test::haveTool;
using test::readFile;
using test::runQuietly;

// Source images, uncompressed, 150 x 97 so that 64-pixel tiles leave padding on both edges.
struct Source {
    const char* name;
    const char* options;  // ImageMagick options after the rose picture
};
// The alpha formulas i/w and j/h make ramps across and down the picture, so alpha varies from
// pixel to pixel. In 64 x 64 tiles a page is 3 tiles by 2: the last column of tiles uses 22 of its
// 64 columns, the last row 33 of its 64 rows.
constexpr Source kSources[] = {
    {"rgb8", "-depth 8"},
    {"rgb16", "-depth 16"},
    {"rgba8", "-alpha set -channel A -fx i/w +channel -depth 8"},
    {"gray8", "-colorspace gray -depth 8"},
    {"gray16", "-colorspace gray -depth 16"},
    {"graya8", "-colorspace gray -alpha set -channel A -fx j/h +channel -depth 8"},
    {"rgba8_associated",
     "-alpha set -channel A -fx i/w +channel -depth 8 -define tiff:alpha=associated"},
    {"rgba16_associated",
     "-alpha set -channel A -fx j/h +channel -depth 16 -define tiff:alpha=associated"},
    {"palette", "-colors 50 -type Palette"},
    {"cmyk", "-colorspace CMYK -depth 8"},
    {"bilevel", "-monochrome -depth 1"},
    {"bilevel_white", "-monochrome -depth 1 -define quantum:polarity=min-is-white"},
    {"float32", "-depth 32 -define quantum:format=floating-point"},
    {"float16", "-depth 16 -define quantum:format=floating-point"},
};

// Gives each test the shared sources and a scratch directory of its own. magick() and sources()
// fill a static local on first use, and sources() dereferences magick(), so the tool has to be
// checked before the sources are asked for.
class TiffConformance : public ::testing::Test {
  protected:
    static const std::optional<std::string>& magick() {
        static const std::optional<std::string> path = test::magickConvertPath();
        return path;
    }
    // The sources, made once a run and shared by the tests, which only read them.
    static const test::ReferenceFiles& sources() {
        // The lambda runs once, when `files` is constructed. Each command ends in `test -e`, so
        // its exit status tells whether the file exists, not whether ImageMagick reported success.
        static const test::ReferenceFiles files("tiff", [] {
            std::vector<std::string> commands;
            for (const Source& s : kSources) {
                const std::string file = "{}/" + std::string(s.name) + ".tif";
                // ImageMagick writes float files with a warning and a failing exit code.
                commands.push_back(*magick() + " rose: -resize 150x97! " + s.options +
                                   " -compress none " + file + "; test -e " + file);
            }
            return commands;
        }());
        return files;
    }
    static fs::path source(const std::string& name) { return sources().file(name + ".tif"); }

    // A fatal failure here keeps GoogleTest from running the test body, so the tests use *magick()
    // and source() without further checks. The tools are checked first because building the
    // sources needs ImageMagick.
    void SetUp() override {
        if (!magick() || !haveTool("tiffcp")) {
            FAIL() << "ImageMagick or tiffcp is not installed";
        }
        ASSERT_EQ(sources().failed(), "");
    }

    // The files a test makes.
    const test::ScratchDir work_{"tiff_conformance"};
    // Must stay below work_: members are initialised in the order of their declaration, and this
    // one reads it.
    const fs::path dir_ = work_.path();
};

// Every pixel as red, green, blue, alpha in 0 .. 1: grey fills red, green and blue, a missing
// alpha is opaque, a palette index is looked up.
std::vector<double> normalisedRgba(const Image& image) {
    std::vector<double> out;
    // Dividing by the format's largest value brings all sample sizes to one scale: 255 in an 8-bit
    // image and 65535 in a 16-bit one both become 1.
    const double max = image.maxChannelValue();
    const int n = image.numChannels();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Pixel p = image.getPixel(x, y);
            double v[4] = {p.r(), p.g(), p.b(), max};
            if (n <= 2) v[1] = v[2] = v[0];
            // In a two-channel image the second channel is alpha, not green, so it is taken by
            // index and v[1] holds grey instead.
            if (n == 2) v[3] = p[1];
            if (n >= 4) v[3] = p.a();
            for (double c : v) out.push_back(c / max);
        }
    }
    return out;
}

// ImageMagick's RGBA pixels of one page in 0 .. 1 (16-bit or float samples).
std::optional<std::vector<double>> referenceRgba(const std::string& magick, const fs::path& file,
                                                 int page, bool isFloat, const fs::path& out) {
    // Both forms are written little-endian, which the loops below rely on; the float loop also
    // needs a host that stores floats that way.
    const std::string format =
        isFloat ? "-depth 32 -define quantum:format=floating-point" : "-depth 16";
    if (!runQuietly(magick + " " + file.string() + "[" + std::to_string(page) +
                    "] -colorspace sRGB -endian LSB " + format + " rgba:" + out.string())) {
        return std::nullopt;
    }
    const Bytes raw = readFile(out);
    std::vector<double> values;
    if (isFloat) {
        for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
            float f;
            std::memcpy(&f, raw.data() + i, 4);
            values.push_back(f);
        }
    } else {
        for (size_t i = 0; i + 2 <= raw.size(); i += 2) {
            // 65535 is 255 x 257, so an 8-bit value widened to 16 bits loses nothing: 128 becomes
            // 32896, and 32896 / 65535 equals 128 / 255. This is why 8-bit cases can ask for a
            // difference of 0.
            values.push_back((raw[i] | (raw[i + 1] << 8)) / 65535.0);
        }
    }
    return values;
}

struct Case {
    const char* name;
    const char* source;
    const char* tiffcp;  // options, empty for the source file itself
    double tolerance;    // in 8-bit steps
};

// Runs a source through tiffcp with one set of options, or takes it as it is. The decoder and
// ImageMagick read the same resulting file, so what JPEG loses in the making is not counted, just
// the gap between the two readings.
TEST_F(TiffConformance, DecodesLikeImageMagick) {
    // The JPEG cases here keep RGB inside the stream (jpeg:r); YCbCr JPEG is compared with djpeg
    // in YCbCrJpegTilesDecodeLikeDjpeg. Images that decode to a float format ignore the tolerance
    // given here.
    const Case cases[] = {
        {"rgb8 none", "rgb8", "", 0},
        {"rgb8 lzw", "rgb8", "-c lzw", 0},
        {"rgb8 lzw predictor", "rgb8", "-c lzw:2", 0},
        {"rgb8 zip", "rgb8", "-c zip", 0},
        {"rgb8 zip predictor", "rgb8", "-c zip:2", 0},
        {"rgb8 packbits", "rgb8", "-c packbits", 0},
        {"rgb8 jpeg rgb", "rgb8", "-r 16 -c jpeg:r", 2},
        {"rgb8 big-endian", "rgb8", "-B -c lzw:2", 0},
        {"rgb8 strips of 7 rows", "rgb8", "-r 7 -c zip", 0},
        {"rgb8 tiles", "rgb8", "-t -w 64 -l 64", 0},
        {"rgb8 tiles lzw predictor", "rgb8", "-t -w 64 -l 64 -c lzw:2", 0},
        {"rgb8 tiles zip", "rgb8", "-t -w 64 -l 64 -c zip", 0},
        {"rgb8 tiles packbits", "rgb8", "-t -w 64 -l 64 -c packbits", 0},
        {"rgb8 tiles jpeg rgb", "rgb8", "-t -w 64 -l 64 -c jpeg:r", 2},
        {"rgb16 none", "rgb16", "", 0},
        {"rgb16 lzw predictor", "rgb16", "-c lzw:2", 0},
        {"rgb16 zip predictor big-endian", "rgb16", "-B -c zip:2", 0},
        {"rgb16 tiles lzw", "rgb16", "-t -w 64 -l 64 -c lzw", 0},
        {"rgba8 lzw predictor", "rgba8", "-c lzw:2", 0},
        {"gray8 packbits", "gray8", "-c packbits", 0},
        // Fill order 2: the strips' bytes stored least significant bit first.
        {"rgb8 none lsb2msb", "rgb8", "-f lsb2msb", 0},
        {"rgb8 lzw predictor lsb2msb", "rgb8", "-f lsb2msb -c lzw:2", 0},
        {"rgb8 zip lsb2msb", "rgb8", "-f lsb2msb -c zip", 0},
        {"rgb8 tiles packbits lsb2msb", "rgb8", "-f lsb2msb -t -w 64 -l 64 -c packbits", 0},
        {"gray16 lzw lsb2msb", "gray16", "-f lsb2msb -c lzw", 0},
        {"palette lzw lsb2msb", "palette", "-f lsb2msb -c lzw", 1},
        {"rgb8 jpeg rgb lsb2msb", "rgb8", "-f lsb2msb -r 16 -c jpeg:r", 2},
        {"bilevel none lsb2msb", "bilevel", "-f lsb2msb", 0},
        {"bilevel packbits lsb2msb", "bilevel", "-f lsb2msb -c packbits", 0},
        // Associated alpha: colours stored premultiplied.
        {"rgba8 associated alpha", "rgba8_associated", "-c zip", 1},
        {"rgba16 associated alpha", "rgba16_associated", "", 1},
        {"gray16 zip predictor", "gray16", "-c zip:2", 0},
        {"gray16 big-endian lzw", "gray16", "-B -c lzw", 0},
        {"graya8 zip", "graya8", "-c zip", 0},
        // The 8-bit palette keeps the high byte of each 16-bit colour-map value.
        {"palette lzw", "palette", "-c lzw", 1},
        {"palette tiles", "palette", "-t -w 64 -l 64 -c zip", 1},
        {"cmyk none", "cmyk", "", 2},
        {"cmyk lzw predictor", "cmyk", "-c lzw:2", 2},
        {"bilevel none", "bilevel", "", 0},
        {"bilevel lzw", "bilevel", "-c lzw", 0},
        {"bilevel zip", "bilevel", "-c zip", 0},
        {"bilevel packbits", "bilevel", "-c packbits", 0},
        {"bilevel tiles", "bilevel", "-t -w 64 -l 64 -c lzw", 0},
        {"bilevel white is zero", "bilevel_white", "", 0},
        {"bilevel white is zero zip", "bilevel_white", "-c zip", 0},
        {"float32 none", "float32", "", 0},
        {"float32 lzw predictor", "float32", "-c lzw:2", 0},
        {"float32 zip float predictor", "float32", "-c zip:3", 0},
        {"float32 big-endian zip", "float32", "-B -c zip", 0},
        {"float16 zip", "float16", "-c zip", 0},
        {"float16 lzw float predictor", "float16", "-c lzw:3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = source(c.source);
        if (*c.tiffcp != 0) {
            std::string stem = c.name;
            // The name goes unquoted into a shell command, where a space would split it: "rgb8
            // tiles zip" is written to rgb8_tiles_zip.tif. Names must differ within the table, or
            // two cases would share an output file.
            for (char& ch : stem) ch = ch == ' ' ? '_' : ch;
            const fs::path made = dir_ / (stem + ".tif");
            ASSERT_TRUE(runQuietly("tiffcp " + std::string(c.tiffcp) + " " + file.string() + " " +
                                   made.string()));
            file = made;
        }
        const Bytes bytes = readFile(file);
        TiffDecoder decoder;
        std::optional<Image> image;
        try {
            image = decoder.decode(bytes);
        } catch (const ImageException& e) {
            ADD_FAILURE() << e.what();
            // A decoder error is recorded and the next case goes on, whereas a failing ASSERT ends
            // the whole test.
            continue;
        }
        ASSERT_TRUE(image.has_value());
        // Taken from the decoded image, so that the reference is fetched in the same kind of
        // sample; a 16-bit integer reference would round floats.
        const bool isFloat = isFloatFormat(image->format());
        const auto expected = referenceRgba(*magick(), file, 0, isFloat, dir_ / "ref.rgba");
        ASSERT_TRUE(expected.has_value());
        const std::vector<double> actual = normalisedRgba(*image);
        ASSERT_EQ(actual.size(), expected->size());
        // ImageMagick's 16-bit quantum carries floats to about 1 / 65535.
        const double tolerance = isFloat ? 2.0 / 65535 : c.tolerance / 255 + 1e-9;
        // Gathered over the whole picture, so that a failing case gives one message with its worst
        // difference in 8-bit steps, not one for every pixel.
        size_t bad = 0;
        double worst = 0;
        for (size_t i = 0; i < actual.size(); ++i) {
            const double d = std::abs(actual[i] - (*expected)[i]);
            worst = std::max(worst, d);
            if (d > tolerance) ++bad;
        }
        EXPECT_EQ(bad, 0u) << "worst difference " << worst * 255 << " of 255";
    }
}

// djpeg's reading (the JPEG decoder's own reference: integer transform, chroma replicated) of
// every strip or tile of a JPEG page, each completed with the page's tables, put together.
std::optional<Bytes> djpegTiles(const fs::path& file) {
    const Bytes bytes = readFile(file);
    InputBuffer input(bytes);
    auto info = TiffDecoder::readHeader(input);
    if (!info) return std::nullopt;
    TiffImage& page = info->images[0];
    // Tag 347 holds the tables as a JPEG stream of their own, with a two-byte start marker and a
    // two-byte end marker. Anything under four bytes cannot hold both, and the end marker is cut
    // off below.
    const auto tables = page.tagBytes(347);
    if (!tables || tables->size() < 4) return std::nullopt;
    Bytes out(static_cast<size_t>(page.width * page.height * 3));
    const fs::path jpg = file.string() + ".jpg";
    const fs::path ppm = file.string() + ".ppm";
    for (int64_t index = 0; index < page.tilesX * page.tilesY; ++index) {
        const auto at = static_cast<size_t>((*page.tileOffsets)[index]);
        const auto count = static_cast<size_t>((*page.tileByteCounts)[index]);
        // Makes one stream of two: the tables lose their end marker and the tile its start marker,
        // so FF D8 tables FF D9 and FF D8 tile FF D9 become FF D8 tables tile FF D9. With those
        // markers left in, the stream would end and start again in its middle.
        Bytes stream(tables->begin(), tables->end() - 2);
        stream.insert(stream.end(), bytes.begin() + at + 2, bytes.begin() + at + count);
        test::writeFile(jpg, stream);
        if (!runQuietly("djpeg -dct int -nosmooth -pnm -outfile " + ppm.string() + " " +
                        jpg.string())) {
            return std::nullopt;
        }
        const std::optional<test::PnmImage> tile = test::readPnm(readFile(ppm));
        if (!tile) return std::nullopt;
        const int w = tile->width;
        const int h = tile->height;
        const Bytes& pixels = tile->pixels;
        // Tiles are numbered along the rows. On a 150 x 97 page in 64 x 64 tiles, index 5 has left
        // = 5 % 3 * 64 = 128 and top = 5 / 3 * 64 = 64.
        const int64_t left = index % page.tilesX * page.tileWidth;
        const int64_t top = index / page.tilesX * page.tileHeight;
        // The page bounds cut off the padding: of that last tile 22 columns and 33 rows are
        // copied. Without the bound on columns, the excess would land at the start of the next
        // page row.
        for (int64_t y = 0; y < h && top + y < page.height; ++y) {
            for (int64_t x = 0; x < w && left + x < page.width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    out[static_cast<size_t>(((top + y) * page.width + left + x) * 3 + c)] =
                        pixels[static_cast<size_t>((y * w + x) * 3 + c)];
                }
            }
        }
    }
    return out;
}

// Compares with djpeg instead of ImageMagick, since JPEG readers may upsample chroma differently;
// djpegTiles() asks djpeg for plain replication.
TEST_F(TiffConformance, YCbCrJpegTilesDecodeLikeDjpeg) {
    if (!haveTool("djpeg")) FAIL() << "djpeg is not installed";
    // libtiff writes abbreviated streams: the tables stand once in the directory.
    for (const char* options : {"-r 16 -c jpeg", "-t -w 64 -l 64 -c jpeg"}) {
        SCOPED_TRACE(options);
        const fs::path file = dir_ / "ycbcr_jpeg.tif";
        ASSERT_TRUE(runQuietly(std::string("tiffcp ") + options + " " + source("rgb8").string() +
                               " " + file.string()));
        const auto expected = djpegTiles(file);
        ASSERT_TRUE(expected.has_value());
        const auto image = TiffDecoder().decode(readFile(file));
        ASSERT_TRUE(image.has_value());
        const auto actual = image->toUint8List();
        // Needs the decoder to give three 8-bit channels with no padding between rows, the layout
        // djpegTiles() builds.
        ASSERT_EQ(actual.size(), expected->size());
        int worst = 0;
        for (size_t i = 0; i < actual.size(); ++i) {
            worst = std::max(worst, std::abs(actual[i] - (*expected)[i]));
        }
        // The JPEG decoder's tolerance against djpeg.
        EXPECT_LE(worst, 4);
    }
}

// tiffcp puts its inputs into one file in the order given, so frame i is compared with
// ImageMagick's page i. The pages differ in sample size and channels, so each frame has to keep a
// format of its own.
TEST_F(TiffConformance, PagesOfOneFile) {
    const fs::path file = dir_ / "pages.tif";
    ASSERT_TRUE(runQuietly("tiffcp -c lzw:2 " + source("rgb8").string() + " " +
                           source("gray16").string() + " " + source("palette").string() + " " +
                           file.string()));
    const auto image = TiffDecoder().decode(readFile(file));
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->numFrames(), 3);
    EXPECT_EQ(image->frameType(), FrameType::page);
    const char* kinds[] = {"Image(150, 97, uint8, 3)", "Image(150, 97, uint16, 1)",
                           "Image(150, 97, uint8, 3)"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Image& page = image->frame(i);
        EXPECT_EQ(page.toString(), kinds[i]);
        const auto expected = referenceRgba(*magick(), file, i, false, dir_ / "ref.rgba");
        ASSERT_TRUE(expected.has_value());
        const auto actual = normalisedRgba(page);
        ASSERT_EQ(actual.size(), expected->size());
        double worst = 0;
        for (size_t k = 0; k < actual.size(); ++k) {
            worst = std::max(worst, std::abs(actual[k] - (*expected)[k]));
        }
        // The palette page may be off by one 8-bit step, as in DecodesLikeImageMagick; for the
        // others the margin covers floating-point rounding.
        EXPECT_LE(worst * 255, i == 2 ? 1.0 : 1e-6);
    }
    // Only the first directory's metadata travels, without the page layout tags.
    const IfdDirectory* ifd0 = image->exif().find("ifd0");
    ASSERT_NE(ifd0, nullptr);
    // Strip offsets (273) and width (256) describe how this file stores its pixels, which says
    // nothing about an image already decoded.
    EXPECT_FALSE(ifd0->containsKey(273));
    EXPECT_FALSE(ifd0->containsKey(256));
    EXPECT_EQ(image->exif().find("ifd1"), nullptr);
    EXPECT_FALSE(image->frame(1).hasExif());
}

}  // namespace
}  // namespace codec
