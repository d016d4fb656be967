// The encoder's files against the reference tools: djpeg and jpeginfo accept them without
// warnings, cjpeg at the same settings writes the same tables and a file of nearly the same size.

#include <gtest/gtest.h>

#include <sstream>

#include "exif/exif_data.h"
#include "exif/ifd_value_ascii.h"
#include "formats/jpeg/jpeg_encoder.h"
#include "formats/jpeg/jpeg_encoder_file.h"
#include "image/image.h"
#include "jpeg/jpeg_encoder_test_util.h"

namespace codec::test {
namespace {

bool haveTools() {
    return haveTool("cjpeg") && haveTool("djpeg") && haveTool("jpeginfo");
}

std::vector<uint8_t> allSegments(const std::vector<uint8_t>& jpeg, uint8_t code) {
    std::vector<uint8_t> payloads;
    size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
        const size_t length = (jpeg[i + 2] << 8) | jpeg[i + 3];
        if (jpeg[i + 1] == code) {
            payloads.insert(payloads.end(), jpeg.begin() + i + 4, jpeg.begin() + i + 2 + length);
        }
        i += 2 + length;
    }
    return payloads;
}

// Bytes from the end of the SOS segment to EOI: cjpeg writes each table in a segment of its own,
// so whole-file sizes differ by 16 bytes of segment headers.
size_t scanBytes(const std::vector<uint8_t>& jpeg) {
    size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
        const size_t length = (jpeg[i + 2] << 8) | jpeg[i + 3];
        if (jpeg[i + 1] == 0xDA) return jpeg.size() - (i + 2 + length);
        i += 2 + length;
    }
    return 0;
}

// djpeg decodes every file without a message and jpeginfo finds each one OK without warnings;
// the tools run once over all files, which keeps the tests fast. Returns jpeginfo's lines.
std::string expectAllAccepted(const std::string& files) {
    std::string output;
    EXPECT_EQ(runCapture("for f in" + files + "; do djpeg -outfile /dev/null $f || echo $f; done",
                         output),
              0);
    EXPECT_EQ(output, "") << "djpeg";
    EXPECT_EQ(runCapture("jpeginfo -c" + files, output), 0) << output;
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.find(" OK"), std::string::npos) << line;
    }
    return output;
}

// Scan sizes differ from cjpeg's because its float DCT and quantisation round in single
// precision; seen here: at most 0.12%. Whole files are 16 bytes shorter than cjpeg's on top.
constexpr double kSizeMargin = 0.005;

TEST(JpegEncoderConformance, TablesMatchCjpegAndSizesAreClose) {
    if (!haveTools()) FAIL() << "cjpeg, djpeg or jpeginfo not installed";
    ScratchDir dir("jpeg_encoder_test");
    std::string files;
    struct Case {
        int width, height;
        bool noise;
    };
    int n = 0;
    for (const Case c : {Case{123, 77, false}, Case{64, 64, true}, Case{301, 200, false}}) {
        const std::vector<uint8_t> pixels =
            c.noise ? randomBytes(static_cast<size_t>(c.width) * c.height * 3, 5)
                    : testPicture(c.width, c.height, 3, 3);
        writeFile(dir.file("in.ppm"), pnmFile(c.width, c.height, 3, pixels));
        RawRows rows(c.width, c.height, 3, pixels);
        for (const int quality : {5, 50, 80, 100}) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " q " +
                         std::to_string(quality));
            const std::vector<uint8_t> ours = encodeJpegFile(rows, {}, JpegQualityTables(quality));
            const std::string path = dir.file("ours" + std::to_string(n++) + ".jpg");
            writeFile(path, ours);
            files += " " + path;
            std::string output;
            ASSERT_EQ(runCapture("cjpeg -baseline -sample 1x1 -dct float -quality " +
                                     std::to_string(quality) + " -outfile " + dir.file("ref.jpg") +
                                     " " + dir.file("in.ppm"),
                                 output),
                      0)
                << output;
            const std::vector<uint8_t> reference = readFile(dir.file("ref.jpg"));
            EXPECT_EQ(allSegments(ours, 0xDB), allSegments(reference, 0xDB));
            EXPECT_EQ(allSegments(ours, 0xC4), allSegments(reference, 0xC4));
            const double ratio = static_cast<double>(scanBytes(ours)) / scanBytes(reference);
            EXPECT_NEAR(ratio, 1.0, kSizeMargin) << ours.size() << " vs " << reference.size();
        }
    }
    expectAllAccepted(files);
}

// Random small images of every channel format (a random channel count each) and of palettes
// decode cleanly with djpeg and pass jpeginfo at the right size.
TEST(JpegEncoderConformance, EveryStorageDecodesWithDjpeg) {
    if (!haveTools()) FAIL() << "cjpeg, djpeg or jpeginfo not installed";
    ScratchDir dir("jpeg_encoder_test");
    std::mt19937 random(11);
    const Format formats[] = {Format::uint1,  Format::uint2,   Format::uint4,   Format::uint8,
                              Format::uint16, Format::uint32,  Format::int8,    Format::int16,
                              Format::int32,  Format::float16, Format::float32, Format::float64};
    std::string files, expectedInfo;
    int n = 0;
    for (const Format format : formats) {
        for (const bool palette : {false, true}) {
            if (palette && format != Format::uint8 && format != Format::uint16) continue;
            const int channels = palette ? 3 + n % 2 : 1 + static_cast<int>(random() % 4);
            const int w = 1 + static_cast<int>(random() % 23);
            const int h = 1 + static_cast<int>(random() % 19);
            Image image(w, h, {.format = format, .numChannels = channels, .withPalette = palette});
            const double max =
                isFloatFormat(format) ? 1.0 : static_cast<double>(formatMaxValue(format));
            auto value = [&] {
                return isFloatFormat(format)
                           ? (random() % 1001) / 1000.0
                           : static_cast<double>(random() % (static_cast<uint64_t>(max) + 1));
            };
            if (palette) {
                for (int i = 0; i < 256; ++i) {
                    for (int c = 0; c < channels; ++c) image.palette()->set(i, c, random() % 256);
                }
            }
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    if (palette) {
                        image.data()->setPixelR(x, y, random() % 256);
                    } else {
                        image.data()->setPixelRgba(x, y, value(), value(), value(), value());
                    }
                }
            }
            // Appended: "f" + a temporary gets a false restrict warning from gcc 12 at -O3.
            std::string name = "f";
            name += std::to_string(n++);
            const std::string path = dir.file(name + ".jpg");
            writeFile(path, encodeJpg(image, static_cast<int>(random() % 100) + 1));
            files += " " + path;
            expectedInfo += path + " " + std::to_string(w) + " x " + std::to_string(h) + "\n";
        }
    }
    const std::string output = expectAllAccepted(files);
    // "path  W x  H 24bit N JFIF  size OK": compare path and size with the spaces squeezed.
    std::string info;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string path, w, x, h;
        words >> path >> w >> x >> h;
        info += path + " " + w + " " + x + " " + h + "\n";
    }
    EXPECT_EQ(info, expectedInfo);
}

// exiftool finds the profile, also when it is split over several segments, and the EXIF
// block.
TEST(JpegEncoderConformance, ExiftoolSeesIccAndExif) {
    if (!haveTool("exiftool")) FAIL() << "exiftool not installed";
    ScratchDir dir("jpeg_encoder_test");
    Image image(16, 16);
    for (const size_t size : {size_t{600}, size_t{150000}}) {
        const std::vector<uint8_t> profile = iccProfile(size);
        image.setIccp(IccProfile("ICC_PROFILE", IccProfileCompression::none, profile));
        writeFile(dir.file("icc.jpg"), encodeJpg(image, 80));
        std::string output;
        ASSERT_EQ(
            runCapture("exiftool -s -s -s -ICC_Profile:ProfileClass -ICC_Profile:ColorSpaceData " +
                           dir.file("icc.jpg"),
                       output),
            0);
        EXPECT_EQ(output, "Display Device Profile\nRGB\n") << size;
        ASSERT_EQ(runCapture("exiftool -s -s -s -Warning " + dir.file("icc.jpg"), output), 0);
        EXPECT_EQ(output, "") << size;
    }
    ExifData exif;
    exif["ifd0"].set(270, IfdValueAscii("seen by exiftool"));
    OutputBuffer block(true);
    exif.write(block);
    ASSERT_NE(block.length(), 0u) << "the EXIF writer wrote nothing";
    image.setExif(exif);
    writeFile(dir.file("exif.jpg"), encodeJpg(image, 80));
    std::string output;
    ASSERT_EQ(
        runCapture("exiftool -s -s -s -EXIF:ImageDescription " + dir.file("exif.jpg"), output), 0);
    EXPECT_EQ(output, "seen by exiftool\n");
}

}  // namespace
}  // namespace codec::test
