/*
 * Checks the way from an image to a compressed JPEG at two levels. The EncodeJpeg tests work on
 * images in memory and pin down the fitted size, the turn to upright and the flattening onto
 * white. The PipelineTest tests have a temporary folder of their own, run
 * CompressorOps::compressSync on real files, then decode the JPEG it wrote or look at the error it
 * gave. Inputs are generated here, made by command-line tools or, in one case, taken from the
 * system, so sizes and colours are known beforehand. Decoded JPEG colours are compared with a
 * margin because the format is lossy, while flattened pixels in memory must match exactly.
 */
#include "logic/compress/compressor_ops.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "color/color.h"
#include "exif/exif_data.h"
#include "exif/ifd_list_value.h"
#include "formats/formats.h"
#include "formats/jpeg/jpeg_encoder.h"
#include "image/image.h"
#include "logic/compress/encode_jpeg.h"
#include "support/reference_files.h"

namespace fs = std::filesystem;

namespace pelmora {
namespace {

// A photo-like gradient, so that the JPEG size depends on the quality.
codec::Image gradient(int w, int h, int channels = 3) {
    codec::ImageOptions o;
    o.numChannels = channels;
    codec::Image img(w, h, o);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The mask wraps the ramp round to 0, which gives hard edges among the smooth slopes:
            // at y = 0, x = 36 gives 252 and x = 37 gives 259, stored as 3. The remainder by 17
            // adds small uneven steps.
            const int v = (x * 7 + y * 3 + (x * y) % 17) & 0xFF;
            // Green and blue climb from 0 to just under 255 (x = 63 of 64 gives 251). With four
            // channels the left half is fully transparent and the right half opaque, so pixel (0,
            // 0) is see-through, which the flattening tests rely on.
            img.setPixel(x, y,
                         codec::ColorRgba8(v, (x * 255) / w, (y * 255) / h,
                                           channels == 4 ? (x < w / 2 ? 0 : 255) : 255));
        }
    }
    return img;
}

// Pseudo-random noise: large at every quality.
codec::Image noise(int w, int h) {
    codec::Image img(w, h);
    // A fixed start value makes the same noise on each run, so the sizes the tests depend on do
    // not vary.
    uint32_t state = 12345;
    for (auto& byte : img.toUint8List()) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after a short
        // cycle. The multiplication is meant to overflow: unsigned arithmetic wraps.
        byte = static_cast<uint8_t>(state >> 24);
    }
    return img;
}

// A w x h RGBA PNG, half transparent on the left, written by hand (filter 0, one IDAT).
std::vector<uint8_t> rgbaPng(int w, int h) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        // PNG puts a filter byte before each row, so a row of 20 RGBA pixels takes 1 + 80 bytes.
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            // Blue is a constant 40, so the opaque half can be told from white by its blue alone.
            raw.insert(raw.end(), {static_cast<uint8_t>(x * 5), static_cast<uint8_t>(y * 7), 40,
                                   static_cast<uint8_t>(x < w / 2 ? 0 : 255)});
        }
    }
    // compressBound gives the worst-case size. compress2 reads zsize as the room available and
    // overwrites it with the bytes used, hence the resize afterwards.
    uLongf zsize = compressBound(raw.size());
    std::vector<uint8_t> z(zsize);
    compress2(z.data(), &zsize, raw.data(), raw.size(), 6);
    z.resize(zsize);
    std::vector<uint8_t> png = {137, 80, 78, 71, 13, 10, 26, 10};
    // Appends one chunk: length, type, data, checksum, with the numbers written high byte first.
    // The length counts the data alone, while the checksum covers type and data, which is why
    // those two are joined in body first.
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        const uint32_t n = static_cast<uint32_t>(data.size());
        for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<uint8_t>(n >> s));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        const uint32_t crc = static_cast<uint32_t>(crc32(0, body.data(), body.size()));
        for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<uint8_t>(crc >> s));
    };
    auto be32 = [](uint32_t v) {
        return std::vector<uint8_t>{static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                                    static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    };
    // The header data comes to 13 bytes: width and height at four bytes each, then five single
    // bytes.
    std::vector<uint8_t> ihdr = be32(w);
    const auto hb = be32(h);
    ihdr.insert(ihdr.end(), hb.begin(), hb.end());
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    // The order is fixed by PNG: the header first, the end marker last. IEND has no data, so its
    // length is 0 and its checksum covers the type alone.
    chunk("IHDR", ihdr);
    chunk("IDAT", z);
    chunk("IEND", {});
    return png;
}

using codec::test::readFile;
using codec::test::writeFile;

TEST(EncodeJpeg, FitSizes) {
    // The longer side is brought down to the limit and the other follows, rounded to the nearest:
    // 3 x 1000 / 1001 is 2.997 and gives 3, while 3 x 1000 / 2001 is 1.499 and gives 1. A side
    // never drops to 0 (2 x 1000 / 5000 is 0.4, giving 1), smaller pictures are not enlarged, and
    // a limit of 0 means no limit.
    const struct {
        int w, h, limit, ew, eh;
    } cases[] = {
        {4000, 3000, 1000, 1000, 750},  {3000, 4000, 1000, 750, 1000},
        {1200, 1200, 1000, 1000, 1000}, {5000, 2, 1000, 1000, 1},
        {800, 600, 1000, 800, 600},     {800, 600, 0, 800, 600},
        {1001, 3, 1000, 1000, 3},       {3, 2001, 1000, 1, 1000},
    };
    for (const auto& c : cases) {
        const FitSize f = fitSize(c.w, c.h, c.limit);
        EXPECT_EQ(f.width, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(f.height, c.eh) << c.w << "x" << c.h;
    }
}

// Orientations 5 to 8 swap the sides: the output is upright at the fitted size.
TEST(EncodeJpeg, OrientationIsAppliedWhileFitting) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
        // 400 x 300 is over the limit of 100, so even orientation 1 has work to do and a result is
        // expected for all eight values.
        codec::Image img = gradient(400, 300);
        img.exif()["ifd0"].set(274, codec::IfdValueShort(static_cast<uint16_t>(orientation)));
        const auto prepared = prepareForJpeg(img, 100);
        ASSERT_TRUE(prepared.has_value());
        const bool turned = orientation >= 5;
        EXPECT_EQ(prepared->width(), turned ? 75 : 100) << orientation;
        EXPECT_EQ(prepared->height(), turned ? 100 : 75) << orientation;
        const auto* ifd0 = prepared->exif().find("ifd0");
        // After a turn the tag must no longer be there, or a viewer would turn the upright pixels
        // again. For orientation 1 this check passes either way, since keeping the tag does no
        // harm.
        EXPECT_FALSE(ifd0 && ifd0->orientation() && orientation != 1) << orientation;
    }
}

TEST(EncodeJpeg, AlphaIsFlattenedOntoWhiteKeepingItsMetadata) {
    codec::Image img = gradient(16, 8, 4);
    // An entry unrelated to orientation, so it has to come through unchanged and the two EXIF
    // texts can be compared whole.
    img.exif()["ifd0"].set(270, codec::IfdValueShort(1));
    img.setIccp(codec::IccProfile("ICC_PROFILE", codec::IccProfileCompression::none,
                                  std::vector<uint8_t>(200, 7)));
    // A limit of 0 rules out resizing, so the alpha channel is the only reason for a new image.
    const auto prepared = prepareForJpeg(img, 0);
    ASSERT_TRUE(prepared.has_value());
    EXPECT_EQ(prepared->numChannels(), 3);
    ASSERT_TRUE(prepared->hasExif());
    EXPECT_EQ(prepared->exif().toString(), img.exif().toString());
    ASSERT_NE(prepared->iccp(), nullptr);
    EXPECT_EQ(prepared->iccp()->data(), img.iccp()->data());
    const auto p = prepared->getPixelSafe(0, 0);  // fully transparent: white
    EXPECT_EQ(p.r(), 255);
    EXPECT_EQ(p.g(), 255);
    EXPECT_EQ(p.b(), 255);
    // Grey without alpha is left as it is (and so encoded as grey).
    EXPECT_FALSE(prepareForJpeg(gradient(16, 8, 1), 0).has_value());
}

// fitAndFlatten gives the bytes of prepareForJpeg's image: every colour value under every alpha
// (8-bit RGBA and grey with alpha, flattened in place), opaque images with an alpha channel, 16-bit
// and palette images (drawn onto white), with and without resizing, metadata kept.
TEST(EncodeJpeg, FlatteningInPlaceEncodesLikeTheWhiteImage) {
    // Builds 256 x 256 pixels in which the row number is the alpha and each row runs through all
    // 256 values of red, green and blue, so every colour value meets every alpha.
    auto everyValue = [](codec::Format format, int channels) {
        codec::ImageOptions o;
        o.format = format;
        o.numChannels = channels;
        codec::Image img(256, 256, o);
        // 257 stretches 0..255 over the full 16-bit range: 255 x 257 = 65535.
        const double m = format == codec::Format::uint16 ? 257 : 1;
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                img.setPixel(
                    x, y,
                    codec::Color::rgba(format, m * ((x + y) & 0xFF), m * x, m * (255 - x), m * y));
            }
        }
        img.exif()["ifd0"].set(270, codec::IfdValueShort(1));
        img.setIccp(codec::IccProfile("ICC_PROFILE", codec::IccProfileCompression::none,
                                      std::vector<uint8_t>(200, 7)));
        return img;
    };
    std::vector<codec::Image> images;
    images.push_back(everyValue(codec::Format::uint8, 4));
    images.push_back(everyValue(codec::Format::uint8, 2));
    images.push_back(everyValue(codec::Format::uint16, 4));
    images.push_back(gradient(90, 70, 4));
    // This image has an alpha channel with nothing transparent in it, so flattening has to drop
    // the channel and leave the colours as they are.
    codec::Image opaque = gradient(90, 70, 4);
    for (int y = 0; y < 70; ++y) {
        // Alpha is the fourth byte of each four-byte pixel.
        for (int x = 0; x < 90; ++x) opaque.data()->row(y)[x * 4 + 3] = 255;
    }
    images.push_back(std::move(opaque));
    codec::ImageOptions palette;
    palette.withPalette = true;
    palette.numChannels = 4;
    images.push_back(codec::Image(40, 30, palette));
    for (const codec::Image& img : images) {
        // At limit 100 only the three 256 x 256 images shrink, to 100 x 100. The others already
        // fit, so for them both rounds must flatten without resizing.
        for (int limit : {0, 100}) {
            SCOPED_TRACE(img.toString() + " limit " + std::to_string(limit));
            const std::optional<codec::Image> white = prepareForJpeg(img, limit);
            ASSERT_TRUE(white.has_value());
            // fitAndFlatten gets its own copy because it may work in place, and img is needed
            // untouched for the next limit.
            const codec::Image flat = fitAndFlatten(codec::Image(img), limit);
            // Comparing encoded files rather than pixels also covers the metadata the encoder
            // writes.
            EXPECT_EQ(codec::encodeJpg(flat, 90), codec::encodeJpg(*white, 90));
        }
    }
}

// Gives each test an empty "in" and "out" folder and removes both afterwards, whatever the test
// left in them.
class PipelineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process number and test name together keep test processes running at the same time out
        // of each other's folders.
        dir = fs::temp_directory_path() /
              ("pelmora-pipe-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process number may have left. A stray file
        // in "out" would change the output names the tests expect.
        fs::remove_all(dir);
        fs::create_directories(dir / "in");
        fs::create_directories(dir / "out");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Reads every file under the test folder into memory by path, so that a later call shows which
    // files were changed, added or lost.
    std::map<std::string, std::vector<uint8_t>> snapshot() const {
        std::map<std::string, std::vector<uint8_t>> files;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            if (e.is_regular_file()) files[e.path().string()] = readFile(e.path());
        }
        return files;
    }
    fs::path dir;
};

// OpenEXR inputs made by oiiotool: a half-float RGBA file in PIZ and a grey (Y only) ZIP file
// become JPEGs of their colours; a B44 file fails.
TEST_F(PipelineTest, OpenExrInputs) {
    if (!codec::test::haveTool("oiiotool")) {
        FAIL() << "oiiotool (openimageio-tools) not installed";
    }
    // The output name goes last, and its ".exr" ending tells oiiotool which format to write.
    const auto make = [&](const std::string& options, const std::string& name) {
        const std::string command = "oiiotool " + options + " -o " + (dir / "in" / name).string();
        ASSERT_TRUE(codec::test::runQuietly(command)) << command;
    };
    make("--pattern constant:color=1,0,0,1 40x30 4 -d half --compression piz", "red.exr");
    make("--pattern constant:color=0.5 33x17 1 -d half --chnames Y --compression zip", "grey.exr");
    make("--pattern constant:color=0,0,1 16x16 3 -d half --compression b44", "b44.exr");
    CompressionSettings quality;
    struct Case {
        const char* file;
        int width;
        int r, g, b;
    };
    // Grey 0.5 is expected at 128, a plain scaling by 255. Applying the sRGB curve would give
    // about 188, far outside the margin of 3.
    for (const Case& c : {Case{"red.exr", 40, 254, 0, 0}, Case{"grey.exr", 33, 128, 128, 128}}) {
        const auto result = CompressorOps::compressSync((dir / "in" / c.file).string(), quality,
                                                        (dir / "out").string());
        ASSERT_TRUE(result.ok()) << c.file << ": " << *result.error;
        const auto out = codec::decodeImage(readFile(*result.outputPath));
        ASSERT_TRUE(out.has_value()) << c.file;
        EXPECT_EQ(out->width(), c.width) << c.file;
        // Row 8 lies inside both pictures, which are 30 and 17 rows high.
        const codec::Pixel p = out->getPixelSafe(c.width / 2, 8);
        EXPECT_NEAR(p.r(), c.r, 3) << c.file;
        EXPECT_NEAR(p.g(), c.g, 3) << c.file;
        EXPECT_NEAR(p.b(), c.b, 3) << c.file;
    }
    EXPECT_FALSE(
        CompressorOps::compressSync((dir / "in/b44.exr").string(), quality, (dir / "out").string())
            .ok());
}

TEST_F(PipelineTest, RealFilesEndToEnd) {
    // A JPEG with orientation 6, stored 64 x 48.
    codec::Image photo = gradient(64, 48);
    photo.exif()["ifd0"].set(274, codec::IfdValueShort(6));
    writeFile(dir / "in/photo.jpg", codec::encodeJpg(photo, 95));
    // An RGBA PNG.
    writeFile(dir / "in/logo.png", rgbaPng(20, 10));
    // A text file named like a JPEG.
    std::ofstream(dir / "in/notes.jpg") << "not an image at all";
    // A truncated JPEG.
    const auto whole = codec::encodeJpg(gradient(64, 64), 90);
    // Forty bytes keep the start of a JPEG, so the file looks like one but has no complete picture
    // to decode.
    writeFile(dir / "in/cut.jpg", std::vector<uint8_t>(whole.begin(), whole.begin() + 40));
    // An output name that is already taken.
    std::ofstream(dir / "out/photo.jpg") << "keep me";
    // Taken once all five files exist and before the first compression. Anything written between
    // the two would be missing from the comparison at the end.
    const auto before = snapshot();

    CompressionSettings quality;
    quality.maxDimension = 32;
    const auto ok = CompressorOps::compressSync((dir / "in/photo.jpg").string(), quality,
                                                (dir / "out").string());
    ASSERT_TRUE(ok.ok()) << *ok.error;
    EXPECT_EQ(*ok.outputPath, (dir / "out/photo-1.jpg").string());
    // Only maxDimension was set, so 80 is the quality that default settings carry.
    EXPECT_EQ(ok.qualityUsed, 80);
    EXPECT_FALSE(ok.missedTarget);
    EXPECT_EQ(ok.inputBytes, static_cast<int64_t>(fs::file_size(dir / "in/photo.jpg")));
    EXPECT_EQ(ok.outputBytes, static_cast<int64_t>(fs::file_size(*ok.outputPath)));
    const auto out = codec::decodeImage(readFile(*ok.outputPath));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->width(), 24);  // upright 48 x 64, fitted to 32
    EXPECT_EQ(out->height(), 32);

    // The output next to its input never replaces it.
    const auto beside = CompressorOps::compressSync((dir / "in/photo.jpg").string(), quality,
                                                    (dir / "in").string());
    ASSERT_TRUE(beside.ok());
    EXPECT_EQ(*beside.outputPath, (dir / "in/photo-1.jpg").string());

    // The PNG comes out opaque over white, under its own name with ".jpg".
    const auto png = CompressorOps::compressSync((dir / "in/logo.png").string(), quality,
                                                 (dir / "out").string());
    ASSERT_TRUE(png.ok()) << *png.error;
    EXPECT_EQ(*png.outputPath, (dir / "out/logo.jpg").string());
    const auto flat = codec::decodeImage(readFile(*png.outputPath));
    ASSERT_TRUE(flat.has_value());
    // At 20 x 10 the logo is already under the limit of 32 and keeps its size.
    EXPECT_EQ(flat->width(), 20);
    EXPECT_GE(flat->getPixelSafe(0, 0).r(), 245);  // transparent: white
    EXPECT_GE(flat->getPixelSafe(0, 0).b(), 245);
    EXPECT_LE(flat->getPixelSafe(19, 9).b(), 60);  // opaque: its own colour

    // The content decides and not the name: ".jpg" does not make text acceptable.
    EXPECT_EQ(CompressorOps::compressSync((dir / "in/notes.jpg").string(), quality,
                                          (dir / "out").string())
                  .error,
              "unsupported");
    EXPECT_EQ(
        CompressorOps::compressSync((dir / "in/gone.png").string(), quality, (dir / "out").string())
            .error,
        "missing");
    // A failure while decoding reports no output bytes, and the file count at the end shows that
    // it leaves no partial file either.
    const auto cut =
        CompressorOps::compressSync((dir / "in/cut.jpg").string(), quality, (dir / "out").string());
    EXPECT_FALSE(cut.ok());
    EXPECT_EQ(cut.outputBytes, 0);
    // A folder that is a file cannot be written.
    const auto blocked = CompressorOps::compressSync((dir / "in/photo.jpg").string(), quality,
                                                     (dir / "out/photo.jpg").string());
    ASSERT_FALSE(blocked.ok());
    EXPECT_FALSE(blocked.outputPath.has_value());

    // Every input and existing file is unchanged; only the three outputs were added.
    auto after = snapshot();
    // A lost file would turn up here as an empty entry, which differs from its saved bytes because
    // none of the five is empty.
    for (const auto& [path, bytes] : before) EXPECT_EQ(after[path], bytes) << path;
    // Five files before and eight after: the four failed calls added nothing.
    EXPECT_EQ(after.size(), before.size() + 3);
}

// A photo stored on its side carries a thumbnail stored the same way. Once the pixels are turned
// upright the thumbnail would show the picture on its side, so it is left out; a photo that
// needs no turn keeps its thumbnail as it was.
TEST_F(PipelineTest, ThumbnailIsLeftOutOnceTheOrientationIsBaked) {
    const std::vector<uint8_t> thumbnail = codec::encodeJpg(gradient(16, 12), 80);
    // Three cases: no turn, a half turn that keeps the picture wide, and a quarter turn that makes
    // it tall. Each runs with and without resizing, because the thumbnail rule must not depend on
    // whether the picture is also scaled.
    for (int orientation : {1, 3, 6}) {
        for (int maxDimension : {0, 32}) {
            codec::Image photo = gradient(64, 48);
            photo.exif()["ifd0"].set(274, codec::IfdValueShort(static_cast<uint16_t>(orientation)));
            photo.exif()["ifd1"].set(259, codec::IfdValueShort(6));  // a JPEG thumbnail
            photo.exif().thumbnail = thumbnail;
            writeFile(dir / "in/photo.jpg", codec::encodeJpg(photo, 95));
            CompressionSettings settings;
            settings.maxDimension = maxDimension;
            const auto o = CompressorOps::compressSync((dir / "in/photo.jpg").string(), settings,
                                                       (dir / "out").string());
            ASSERT_TRUE(o.ok()) << *o.error;
            const auto out = codec::decodeImage(readFile(*o.outputPath));
            // The bytes are already decoded, so the file can go, and the next round finds "out"
            // empty again.
            fs::remove(*o.outputPath);
            ASSERT_TRUE(out.has_value());
            const std::string name = "orientation " + std::to_string(orientation) +
                                     ", longest side " + std::to_string(maxDimension);
            EXPECT_EQ(out->width() > out->height(), orientation != 6) << name;
            // The thumbnail stays byte for byte the same even when the picture shrinks from 64 x
            // 48 to 32 x 24: it still shows the right view.
            if (orientation == 1) {
                ASSERT_TRUE(out->hasExif()) << name;
                EXPECT_EQ(out->exif().thumbnail, thumbnail) << name;
                EXPECT_TRUE(out->exif().containsKey("ifd1")) << name;
            } else {
                EXPECT_FALSE(out->hasExif() && out->exif().thumbnail) << name;
                // "ifd1" describes the thumbnail alone: it goes with it.
                EXPECT_FALSE(out->hasExif() && out->exif().containsKey("ifd1")) << name;
            }
        }
    }
}

TEST_F(PipelineTest, WebPInputsCompress) {
    // A 1 x 1 lossless WebP of the opaque pixel (16, 32, 48), and a lossy wallpaper when present.
    const std::vector<uint8_t> lossless = {
        'R',  'I',  'F',  'F',  0x1e, 0,    0,    0,    'W',  'E',  'B',  'P',  'V',
        'P',  '8',  'L',  0x11, 0,    0,    0,    0x2f, 0x00, 0x00, 0x00, 0x00, 0x07,
        0x50, 0x90, 0x42, 0x14, 0xa6, 0xff, 0x81, 0x88, 0xe8, 0x7f, 0x00, 0x00};
    writeFile(dir / "in/pixel.webp", lossless);
    CompressionSettings quality;
    const auto one = CompressorOps::compressSync((dir / "in/pixel.webp").string(), quality,
                                                 (dir / "out").string());
    ASSERT_TRUE(one.ok()) << *one.error;
    EXPECT_EQ(*one.outputPath, (dir / "out/pixel.jpg").string());
    const auto out = codec::decodeImage(readFile(*one.outputPath));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->width(), 1);
    // The margin of 8 leaves room for the loss of JPEG coding at the default quality.
    EXPECT_NEAR(out->getPixelSafe(0, 0).b(), 48, 8);

    // This input lies outside the test folder. It is only read, and its JPEG goes to "out", which
    // TearDown removes.
    const fs::path wallpaper = "/usr/share/backgrounds/gnome/pixels-l.webp";
    if (!fs::exists(wallpaper)) FAIL() << "gnome-backgrounds is not installed";
    quality.maxDimension = 640;
    const auto photo =
        CompressorOps::compressSync(wallpaper.string(), quality, (dir / "out").string());
    ASSERT_TRUE(photo.ok()) << *photo.error;
    const auto fitted = codec::decodeImage(readFile(*photo.outputPath));
    ASSERT_TRUE(fitted.has_value());
    // Exactly 640 also requires a wallpaper at least that large, since nothing is enlarged.
    EXPECT_EQ(std::max(fitted->width(), fitted->height()), 640);
}

// An animated GIF made by ImageMagick (a red frame, then a blue one): its first frame is
// compressed.
TEST_F(PipelineTest, AnimatedGifEndToEnd) {
    const fs::path gif = dir / "in/anim.gif";
    const std::string make =
        "convert -delay 20 -size 40x30 xc:'#ff0000' xc:'#0000ff' -loop 0 '" + gif.string() + "'";
    if (!codec::test::runQuietly(make)) FAIL() << "ImageMagick is not installed";
    const auto input = codec::decodeImage(readFile(gif));
    ASSERT_TRUE(input.has_value());
    // Both frames must be seen in the input. Otherwise a decoder that stops after one frame would
    // pass the checks below without any choice being made.
    EXPECT_EQ(input->numFrames(), 2);

    const auto outcome =
        CompressorOps::compressSync(gif.string(), CompressionSettings(), (dir / "out").string());
    ASSERT_TRUE(outcome.ok()) << *outcome.error;
    EXPECT_EQ(*outcome.outputPath, (dir / "out/anim.jpg").string());
    const auto jpeg = codec::decodeImage(readFile(*outcome.outputPath));
    ASSERT_TRUE(jpeg.has_value());
    EXPECT_EQ(jpeg->width(), 40);
    EXPECT_EQ(jpeg->height(), 30);
    EXPECT_EQ(jpeg->numFrames(), 1);
    EXPECT_GE(jpeg->getPixelSafe(20, 15).r(), 240);  // the red first frame
    EXPECT_LE(jpeg->getPixelSafe(20, 15).b(), 20);
}

TEST_F(PipelineTest, TargetModeMeetsOrMissesTheTarget) {
    // Quality 98 is above the 95 that target mode may reach, so the input starts with more detail
    // than the output can keep.
    writeFile(dir / "in/big.jpg", codec::encodeJpg(gradient(256, 192), 98));
    const std::string in = (dir / "in/big.jpg").string();
    const std::string out = (dir / "out").string();

    CompressionSettings target;
    target.mode = CompressionMode::targetSize;
    target.targetValue = 10;  // 10 KB
    const auto met = CompressorOps::compressSync(in, target, out);
    ASSERT_TRUE(met.ok()) << *met.error;
    // A KB counts as 1024 bytes, so the limit is 10240.
    EXPECT_LE(met.outputBytes, 10 * 1024);
    EXPECT_FALSE(met.missedTarget);
    EXPECT_GE(met.qualityUsed, 10);
    EXPECT_LE(met.qualityUsed, 95);
    // The chosen quality is the highest that fits.
    const codec::Image decoded = *codec::decodeImage(readFile(in));
    // One step higher must overshoot. At 95 there is no higher step to try, so the check is left
    // out.
    if (met.qualityUsed < 95) {
        EXPECT_GT(encodeJpeg(decoded, 0, met.qualityUsed + 1).size(), 10u * 1024);
    }
    // Encoding the same pixels at the reported quality has to give the same size, which ties
    // qualityUsed to the file really written.
    EXPECT_EQ(static_cast<size_t>(met.outputBytes), encodeJpeg(decoded, 0, met.qualityUsed).size());

    CompressionSettings tiny =
        target.copyWith({.targetValue = 10, .unit = SizeUnit::kb, .maxDimension = 0});
    // 512 x 512 pixels in 10240 bytes leaves about 0.3 bits a pixel, too little for noise even at
    // the lowest quality.
    writeFile(dir / "in/huge.jpg", codec::encodeJpg(noise(512, 512), 100));
    const auto missed = CompressorOps::compressSync((dir / "in/huge.jpg").string(), tiny, out);
    // Missing the target is not a failure: the file is still written at the lowest quality, 10,
    // and missedTarget tells the caller.
    ASSERT_TRUE(missed.ok());
    EXPECT_EQ(missed.qualityUsed, 10);
    EXPECT_TRUE(missed.missedTarget);

    // copyWith keeps the target mode and replaces the fields named here. With 100 MB every quality
    // fits, so the search must end at its upper bound of 95.
    CompressionSettings roomy = target.copyWith({.targetValue = 100, .unit = SizeUnit::mb});
    const auto fits = CompressorOps::compressSync(in, roomy, out);
    EXPECT_EQ(fits.qualityUsed, 95);
}

}  // namespace
}  // namespace pelmora
