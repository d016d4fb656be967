// The encoder's files against the reference tools: djpeg and jpeginfo accept them without
// warnings, cjpeg at the same settings writes the same tables and a file of nearly the same size.

#include <gtest/gtest.h>

#include "formats/jpeg/jpeg_encoder_file.h"
#include "jpeg_encoder_test_util.h"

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

// Decodes with djpeg and checks jpeginfo; fails the test on any warning.
void expectAccepted(const TempDir& dir, const std::string& jpegPath) {
    std::string output;
    EXPECT_EQ(runCommand("djpeg -outfile " + dir.file("out.ppm") + " " + jpegPath, output), 0);
    EXPECT_EQ(output, "") << "djpeg";
    EXPECT_EQ(runCommand("jpeginfo -c " + jpegPath, output), 0) << output;
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
    EXPECT_NE(output.find(" OK"), std::string::npos) << output;
}

// Scan sizes differ from cjpeg's because its float DCT and quantisation round in single
// precision; seen here: at most 0.12%. Whole files are 16 bytes shorter than cjpeg's on top.
constexpr double kSizeMargin = 0.005;

TEST(JpegEncoderConformance, TablesMatchCjpegAndSizesAreClose) {
    if (!haveTools()) GTEST_SKIP() << "cjpeg, djpeg or jpeginfo not installed";
    TempDir dir;
    struct Case {
        int width, height;
        bool noise;
    };
    for (const Case c : {Case{123, 77, false}, Case{64, 64, true}, Case{301, 200, false}}) {
        const std::vector<uint8_t> pixels =
            c.noise ? randomBytes(static_cast<size_t>(c.width) * c.height * 3, 5)
                    : testPicture(c.width, c.height, 3, 3);
        writeFile(dir.file("in.ppm"), pnm(c.width, c.height, 3, pixels));
        RawRows rows(c.width, c.height, 3, pixels);
        for (const int quality : {5, 30, 50, 75, 80, 95, 100}) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " q " +
                         std::to_string(quality));
            const std::vector<uint8_t> ours = encodeJpegFile(rows, {}, JpegQualityTables(quality));
            writeFile(dir.file("ours.jpg"), ours);
            std::string output;
            ASSERT_EQ(runCommand("cjpeg -baseline -sample 1x1 -dct float -quality " +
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
            expectAccepted(dir, dir.file("ours.jpg"));
        }
    }
}

}  // namespace
}  // namespace codec::test
