// Pixels against reference decoders on files that real encoders make: cjpeg and djpeg of
// libjpeg-turbo-progs (djpeg -dct int -nosmooth is the reference: the same integer transform
// family and no smoothing of chroma), ImageMagick for CMYK and YCCK files, exiftool for the
// orientation tag, and two of plasma-workspace-wallpapers' 5120 x 2880 photographs. Fails when
// the tools are not installed.
//
// Tolerance, as measured on these files. Our inverse DCT is a different fixed-point factoring
// than djpeg's islow, so single samples differ by 1 now and then; and our YCbCr conversion
// rounds down in 8-bit fixed point where djpeg rounds to nearest with 16-bit constants, which
// moves every colour channel down by about half a level on average (0.52 to 0.56 measured)
// and by up to 4 levels where both effects meet (4 in 2 × 44 million samples of the two
// photographs, 3 in the smaller files). Greyscale and RGB files skip the conversion and stay
// within 1 (mean 0.07).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exif/exif_data.h"
#include "formats/jpeg/jpeg_data.h"
#include "formats/jpeg_decoder.h"
#include "support/reference_files.h"
#include "util/image_exception.h"

namespace codec {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr const char* kPhoto = "/usr/share/wallpapers/SafeLanding/contents/images/5120x2880.jpg";
constexpr const char* kProgressivePhoto =
    "/usr/share/wallpapers/Volna/contents/images/5120x2880.jpg";

using test::haveTool;
using test::readFile;

void run(const std::string& command) {
    ASSERT_TRUE(test::runQuietly(command)) << command;
}

// An 8-bit binary PGM or PPM, as RGB.
struct Pixels {
    int width = 0;
    int height = 0;
    Bytes rgb;
};

Pixels readPnm(const fs::path& p) {
    const std::optional<test::PnmImage> pnm = test::readPnm(readFile(p));
    Pixels px;
    if (!pnm) return px;
    px.width = pnm->width;
    px.height = pnm->height;
    const size_t n = static_cast<size_t>(px.width) * px.height;
    px.rgb.resize(n * 3);
    for (size_t i = 0; i < n; ++i) {
        for (int c = 0; c < 3; ++c) {
            px.rgb[i * 3 + c] = pnm->depth == 1 ? pnm->pixels[i] : pnm->pixels[i * 3 + c];
        }
    }
    return px;
}

Pixels fromImage(const Image& image) {
    Pixels px{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t* row = image.buffer().data() + static_cast<size_t>(y) * image.rowStride();
        px.rgb.insert(px.rgb.end(), row, row + image.width() * 3);
    }
    return px;
}

struct Difference {
    int max = 0;
    double mean = 0;
};

Difference compare(const Pixels& a, const Pixels& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height) return {999, 999};
    int64_t sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        const int e = std::abs(a.rgb[i] - b.rgb[i]);
        d.max = std::max(d.max, e);
        sum += e;
    }
    d.mean = a.rgb.empty() ? 0 : static_cast<double>(sum) / static_cast<double>(a.rgb.size());
    return d;
}

Pixels decodeOurs(const fs::path& p) {
    const auto image = JpegDecoder().decode(readFile(p));
    return image ? fromImage(*image) : Pixels{};
}

// The decode without the combined AC and DC value lookups gives the very same bytes.
void expectPlainPathEqual(const fs::path& p) {
    const Bytes bytes = readFile(p);
    const auto fast = JpegDecoder().decode(bytes);
    JpegData plain(DecodeLimits{});
    plain.acValueLookup = false;
    const Image slow = plain.decodeImage(bytes);
    ASSERT_TRUE(fast.has_value()) << p;
    EXPECT_TRUE(fast->buffer().size() == slow.buffer().size() &&
                std::equal(fast->buffer().begin(), fast->buffer().end(), slow.buffer().begin()))
        << p;
}

// Source pixels turned the way orientation o turns them (the decoder's output for an upright
// source with that tag).
Pixels turned(const Pixels& s, int o) {
    const bool swap = o >= 5 && o <= 8;
    Pixels out{swap ? s.height : s.width, swap ? s.width : s.height, Bytes(s.rgb.size())};
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            int ox = x, oy = y;
            const int w1 = s.width - 1, h1 = s.height - 1;
            switch (o) {
                case 2:
                    ox = w1 - x;
                    break;
                case 3:
                    ox = w1 - x, oy = h1 - y;
                    break;
                case 4:
                    oy = h1 - y;
                    break;
                case 5:
                    ox = y, oy = x;
                    break;
                case 6:
                    ox = h1 - y, oy = x;
                    break;
                case 7:
                    ox = h1 - y, oy = w1 - x;
                    break;
                case 8:
                    ox = y, oy = w1 - x;
                    break;
                default:
                    break;
            }
            for (int c = 0; c < 3; ++c) {
                out.rgb[(static_cast<size_t>(oy) * out.width + ox) * 3 + c] =
                    s.rgb[(static_cast<size_t>(y) * s.width + x) * 3 + c];
            }
        }
    }
    return out;
}

class JpegConformance : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!haveTool("cjpeg") || !haveTool("djpeg")) FAIL() << "cjpeg/djpeg not installed";
        if (!haveTool("convert")) FAIL() << "ImageMagick not installed";
        dir_ = fs::temp_directory_path() /
               ("pm_jpeg_conformance_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        // A photograph's detail (a crop of a reduced decode).
        ASSERT_TRUE(fs::exists(kPhoto)) << kPhoto << " missing (plasma-workspace-wallpapers)";
        source_ = dir_ / "source.ppm";
        run("djpeg -scale 1/8 " + std::string(kPhoto) +
            " | convert - -crop 333x221+150+80 +repage " + source_.string());
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Encodes the source (optionally cropped) with cjpeg and compares against djpeg.
    Difference encodeAndCompare(const std::string& name, const std::string& options,
                                const std::string& crop = "") {
        fs::path src = source_;
        if (!crop.empty()) {
            src = dir_ / (name + "_src.ppm");
            run("convert " + source_.string() + " -crop " + crop + " +repage " + src.string());
        }
        const fs::path jpg = dir_ / (name + ".jpg");
        const fs::path ref = dir_ / (name + ".pnm");
        run("cjpeg " + options + " " + src.string() + " > " + jpg.string());
        run("djpeg -dct int -nosmooth " + jpg.string() + " > " + ref.string());
        expectPlainPathEqual(jpg);
        return compare(readPnm(ref), decodeOurs(jpg));
    }

    fs::path dir_;
    fs::path source_;
};

TEST_F(JpegConformance, CjpegVariantsAgainstDjpeg) {
    const struct {
        const char* name;
        const char* options;
        const char* crop;
        int maxDiff;
        double maxMean;
    } cases[] = {
        {"s1x1", "-sample 1x1", "", 4, 0.8},
        {"s2x1", "-sample 2x1", "", 4, 0.8},
        {"s1x2", "-sample 1x2", "", 4, 0.8},
        {"s2x2", "-sample 2x2", "", 4, 0.8},
        {"s4x1", "-sample 4x1", "", 4, 0.8},
        {"s4x2", "-sample 4x2", "", 4, 0.8},
        {"s1x4", "-sample 1x4", "", 4, 0.8},
        {"progressive", "-progressive", "", 4, 0.8},
        {"progressive444", "-progressive -sample 1x1 -quality 95", "", 4, 0.8},
        {"restartRows", "-restart 1 -sample 2x2", "", 4, 0.8},
        {"restartBlocks", "-restart 7B", "", 4, 0.8},
        {"progressiveRestart", "-progressive -restart 5B", "", 4, 0.8},
        {"optimize", "-optimize -quality 60", "", 4, 0.8},
        {"quality100", "-quality 100 -sample 1x1", "", 4, 0.8},
        {"grey", "-grayscale", "", 1, 0.2},
        {"greyProgressive", "-grayscale -progressive -restart 2B", "", 1, 0.2},
        {"rgb", "-rgb", "", 1, 0.2},
        {"odd1x1", "-sample 2x2", "1x1+10+10", 3, 1.5},
        {"odd7x5", "-sample 4x2", "7x5+3+3", 3, 1.0},
        {"odd17x9", "-sample 2x1 -progressive", "17x9+40+20", 3, 1.0},
        {"odd31x33", "-sample 1x2 -restart 1", "31x33+100+50", 3, 1.0},
    };
    for (const auto& c : cases) {
        const Difference d = encodeAndCompare(c.name, c.options, c.crop);
        EXPECT_LE(d.max, c.maxDiff) << c.name;
        EXPECT_LE(d.mean, c.maxMean) << c.name;
    }
}

TEST_F(JpegConformance, SequentialScanScriptsAgainstDjpeg) {
    // Baseline files whose components come in several scans.
    const struct {
        const char* name;
        const char* script;
        const char* options;
    } cases[] = {
        {"scanEach", "0;1;2;", "-sample 2x2"},
        {"scanLumaThenChroma", "0;1 2;", "-sample 2x1 -restart 1"},
        {"scanChromaFirst", "1 2;0;", "-sample 1x1 -optimize"},
        {"scanPairThenOne", "0 1;2;", "-sample 2x2 -restart 3B"},
    };
    for (const auto& c : cases) {
        const fs::path script = dir_ / (std::string(c.name) + ".txt");
        std::ofstream(script) << c.script << "\n";
        const Difference d =
            encodeAndCompare(c.name, std::string(c.options) + " -scans " + script.string());
        EXPECT_LE(d.max, 4) << c.name;
        EXPECT_LE(d.mean, 0.8) << c.name;
    }
}

TEST_F(JpegConformance, CmykAndYcckAgainstImageMagick) {
    if (!haveTool("convert")) FAIL() << "ImageMagick not installed";
    // ImageMagick writes CMYK as YCCK (Adobe transform 2); the same samples declared plain
    // CMYK (transform 0) make the second file. ImageMagick decodes both as the reference.
    const fs::path ycck = dir_ / "ycck.jpg";
    run("convert " + source_.string() + " -colorspace CMYK -quality 92 " + ycck.string());
    Bytes bytes = readFile(ycck);
    size_t transform = 0;
    for (size_t i = 0; i + 16 < bytes.size() && transform == 0; ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xEE &&
            std::string(bytes.begin() + static_cast<std::ptrdiff_t>(i + 4),
                        bytes.begin() + static_cast<std::ptrdiff_t>(i + 9)) == "Adobe") {
            transform = i + 4 + 11;
        }
    }
    ASSERT_NE(transform, 0u) << "no Adobe segment in ImageMagick's CMYK file";
    EXPECT_EQ(bytes[transform], 2);
    bytes[transform] = 0;
    const fs::path cmyk = dir_ / "cmyk.jpg";
    std::ofstream(cmyk, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    for (const fs::path& f : {ycck, cmyk}) {
        const fs::path ref = dir_ / (f.stem().string() + "_ref.ppm");
        run("convert " + f.string() + " -colorspace sRGB " + ref.string());
        const Difference d = compare(readPnm(ref), decodeOurs(f));
        // C × K / 256 against ImageMagick's / 255 on top of the transform's difference.
        EXPECT_LE(d.max, 6) << f;
        EXPECT_LE(d.mean, 1.5) << f;
    }
}

TEST_F(JpegConformance, OrientationsSetByExiftool) {
    if (!haveTool("exiftool")) FAIL() << "exiftool not installed";
    const fs::path upright = dir_ / "upright.jpg";
    run("convert " + source_.string() + " -crop 45x29+7+7 +repage " +
        (dir_ / "small.ppm").string());
    run("cjpeg -sample 2x2 " + (dir_ / "small.ppm").string() + " > " + upright.string());
    run("djpeg -dct int -nosmooth " + upright.string() + " > " + (dir_ / "upright.ppm").string());
    const Pixels reference = readPnm(dir_ / "upright.ppm");
    const Pixels ours = decodeOurs(upright);
    // One exiftool run writes the eight files.
    std::ofstream args(dir_ / "exiftool.args");
    for (int o = 1; o <= 8; ++o) {
        const fs::path f = dir_ / ("o" + std::to_string(o) + ".jpg");
        fs::copy_file(upright, f, fs::copy_options::overwrite_existing);
        args << "-q\n-overwrite_original\n-n\n-Orientation=" << o << "\n"
             << f.string() << "\n-execute\n";
    }
    args.close();
    run("exiftool -@ " + (dir_ / "exiftool.args").string());
    for (int o = 1; o <= 8; ++o) {
        const fs::path f = dir_ / ("o" + std::to_string(o) + ".jpg");
        const auto image = JpegDecoder().decode(readFile(f));
        ASSERT_TRUE(image.has_value());
        const Pixels got = fromImage(*image);
        EXPECT_EQ(compare(turned(ours, o), got).max, 0) << o;
        EXPECT_LE(compare(turned(reference, o), got).max, 3) << o;
        const IfdDirectory* ifd0 = image->exif().find("ifd0");
        EXPECT_TRUE(ifd0 == nullptr || (*ifd0)[274] == nullptr) << o;
    }
}

TEST_F(JpegConformance, WallpaperPhotographs) {
    for (const char* photo : {kPhoto, kProgressivePhoto}) {
        if (!fs::exists(photo)) FAIL() << photo << " missing (plasma-workspace-wallpapers)";
        const fs::path ref = dir_ / "photo.ppm";
        run("djpeg -dct int -nosmooth " + std::string(photo) + " > " + ref.string());
        const Difference d = compare(readPnm(ref), decodeOurs(photo));
        EXPECT_LE(d.max, 4) << photo;
        if (photo == kPhoto) expectPlainPathEqual(photo);
        EXPECT_LE(d.mean, 0.8) << photo;
    }
}

}  // namespace
}  // namespace codec
