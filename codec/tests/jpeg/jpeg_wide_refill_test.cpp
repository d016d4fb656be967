// Sequential scans refill their bits eight bytes at a time; on damaged data, where an interval's
// blocks end before its bytes do, the next interval must still begin where refills of the
// narrow rule leave it, so that every pixel and every failure stays the narrow decode's.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/decode_limits.h"
#include "formats/guard_decode.h"
#include "formats/jpeg/jpeg_data.h"
#include "jpeg/jpeg_test_files.h"
#include "support/reference_files.h"
#include "util/image_exception.h"

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;

// The decode's pixels, or its failure message.
std::string refillOutcome(const Bytes& bytes, bool wide) {
    try {
        return guardDecode([&] {
            JpegData data(DecodeLimits{});
            data.wideRefill = wide;
            const Image image = data.decodeImage(bytes);
            const auto pixels = image.buffer();
            return std::string(pixels.begin(), pixels.end());
        });
    } catch (const ImageException& e) {
        return "error: " + e.message();
    }
}

// Offsets of the restart markers in the file's entropy-coded data.
std::vector<size_t> restartMarkerOffsets(const Bytes& file) {
    std::vector<size_t> found;
    for (size_t i = testing::findMarker(file, 0xDA); i + 1 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] >= 0xD0 && file[i + 1] <= 0xD7) found.push_back(i);
    }
    return found;
}

// The ways a file is damaged: each gives the damaged copies of `file`.
std::vector<Bytes> damagedCopies(const Bytes& file) {
    std::vector<Bytes> out;
    const size_t data = testing::findMarker(file, 0xDA) + 14;
    for (const double fraction : {0.2, 0.5, 0.8, 0.97}) {
        out.emplace_back(
            file.begin(),
            file.begin() + static_cast<std::ptrdiff_t>(
                               data + fraction * static_cast<double>(file.size() - data)));
    }
    for (const double fraction : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        Bytes flipped = file;
        flipped[data + static_cast<size_t>(fraction *
                                           static_cast<double>(file.size() - data - 2))] ^= 0x10;
        out.push_back(std::move(flipped));
    }
    // DC size symbols above 16 read more bits than any valid one: the first symbol of each DC
    // table, the one with the shortest code, made 30.
    Bytes largeDcSizes = file;
    for (size_t i = 0; i + 5 < largeDcSizes.size() && i < data; ++i) {
        if (largeDcSizes[i] == 0xFF && largeDcSizes[i + 1] == 0xC4 &&
            (largeDcSizes[i + 4] >> 4) == 0) {
            largeDcSizes[i + 5 + 16] = 30;
        }
    }
    out.push_back(std::move(largeDcSizes));
    const std::vector<size_t> markers = restartMarkerOffsets(file);
    for (size_t m = 0; m < markers.size(); m += 1 + markers.size() / 4) {
        const auto at = static_cast<std::ptrdiff_t>(markers[m]);
        Bytes dropped = file;  // the marker gone: its interval runs into the next one's bytes
        dropped.erase(dropped.begin() + at, dropped.begin() + at + 2);
        out.push_back(std::move(dropped));
        Bytes stuffed = file;  // the marker read as a stuffed 0xFF
        stuffed[markers[m] + 1] = 0;
        out.push_back(std::move(stuffed));
        Bytes padded = file;  // bytes that no block reads before the marker
        padded.insert(padded.begin() + at, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0x01, 0x23});
        out.push_back(std::move(padded));
        Bytes renumbered = file;
        renumbered[markers[m] + 1] = static_cast<uint8_t>(0xD0 + ((file[markers[m] + 1] + 3) & 7));
        out.push_back(std::move(renumbered));
    }
    return out;
}

TEST(JpegWideRefill, DamagedFilesDecodeAsWithNarrowRefills) {
    if (!test::haveTool("cjpeg")) FAIL() << "cjpeg not installed";
    test::ScratchDir dir("jpeg_wide_refill");
    // A noisy 61 x 45 picture: many coefficients a block, partial MCUs on both sides.
    const std::string ppm = testing::noisyPpm(61, 45, 2468);
    test::writeFile(dir.file("src.ppm"), Bytes(ppm.begin(), ppm.end()));
    const char* options[] = {
        "",
        "-restart 1",
        "-restart 2 -sample 1x1",
        "-restart 1 -sample 2x1",
        "-grayscale -restart 3",
    };
    int compared = 0;
    for (const char* option : options) {
        const std::string jpg = dir.file("out.jpg");
        ASSERT_TRUE(test::runQuietly(std::string("cjpeg -quality 95 ") + option + " " +
                                     dir.file("src.ppm") + " > " + jpg));
        const Bytes file = test::readFile(jpg);
        const std::vector<Bytes> copies = damagedCopies(file);
        for (size_t i = 0; i < copies.size(); ++i) {
            const std::string wide = refillOutcome(copies[i], true);
            EXPECT_EQ(wide, refillOutcome(copies[i], false)) << option << ", damage " << i;
            compared += wide.rfind("error", 0) != 0;
        }
    }
    EXPECT_GT(compared, 40);  // most cases decode to an image
}

}  // namespace
}  // namespace codec
