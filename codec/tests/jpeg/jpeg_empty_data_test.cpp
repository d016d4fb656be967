// Scans whose entropy data runs out: the blocks after the end are settled at once, and the
// result must be the very one that walking them block by block gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/decoder.h"
#include "formats/guard_decode.h"
#include "formats/jpeg/jpeg_data.h"
#include "jpeg/jpeg_test_files.h"
#include "support/reference_files.h"
#include "util/image_exception.h"

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;

// The decode's pixels, or its failure message.
std::string outcome(const Bytes& bytes, bool settle) {
    try {
        return guardDecode([&] {
            JpegData data(DecodeLimits{});
            data.settleEmptyData = settle;
            const Image image = data.decodeImage(bytes);
            const auto pixels = image.buffer();
            return std::string(pixels.begin(), pixels.end());
        });
    } catch (const ImageException& e) {
        return "error: " + e.message();
    }
}

// The first `keep` bytes of the file, then `emptyScans` copies of its first scan header
// without data, then EOI.
Bytes cutWithEmptyScans(const Bytes& file, size_t keep, int emptyScans) {
    Bytes out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(keep));
    const size_t sos = testing::findMarker(file, 0xDA);
    const size_t header = 2 + (size_t{file[sos + 2]} << 8 | file[sos + 3]);
    for (int i = 0; i < emptyScans; ++i) {
        out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(sos),
                   file.begin() + static_cast<std::ptrdiff_t>(sos + header));
    }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

TEST(JpegEmptyData, SettledBlocksEqualTheWalk) {
    if (!test::haveTool("cjpeg")) FAIL() << "cjpeg not installed";
    test::ScratchDir dir("jpeg_empty_data");
    // A noisy 61 x 45 picture: partial MCUs on both sides, non-zero DC everywhere.
    const std::string ppm = testing::noisyPpm(61, 45, 12345);
    test::writeFile(dir.file("src.ppm"), Bytes(ppm.begin(), ppm.end()));
    const char* options[] = {
        "",
        "-restart 1",
        "-sample 1x1",
        "-grayscale",
        "-progressive",
        "-progressive -restart 1",
        "-progressive -grayscale",
    };
    int compared = 0;
    for (const char* option : options) {
        const std::string jpg = dir.file("out.jpg");
        ASSERT_TRUE(test::runQuietly(std::string("cjpeg ") + option + " " + dir.file("src.ppm") +
                                     " > " + jpg));
        const Bytes file = test::readFile(jpg);
        const size_t dataStart = testing::findMarker(file, 0xDA);
        for (const int emptyScans : {0, 1, 3}) {
            for (const double fraction : {0.0, 0.05, 0.3, 0.6, 0.9}) {
                const size_t tail = file.size() - dataStart;
                const size_t keep = dataStart + 14 + static_cast<size_t>(fraction * tail);
                const Bytes cut =
                    cutWithEmptyScans(file, std::min(keep, file.size() - 2), emptyScans);
                const std::string settled = outcome(cut, true);
                EXPECT_EQ(settled, outcome(cut, false))
                    << option << ", " << fraction << ", " << emptyScans << " empty scans";
                compared += settled.rfind("error", 0) != 0;
            }
        }
    }
    EXPECT_GT(compared, 40);  // most cases decode to an image
}

}  // namespace
}  // namespace codec
