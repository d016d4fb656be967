// Progressive refinement decoding pinned down: files with many successive-approximation scans,
// whole, cut short and damaged, decode to pixels (or fail with messages) whose digests were
// recorded from an earlier build, so that a faster scan decoder cannot change a single pixel or
// outcome unnoticed. Also the block masks the refinement scans walk.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/decode_limits.h"
#include "formats/guard_decode.h"
#include "formats/jpeg/jpeg_data.h"
#include "formats/jpeg/jpeg_nonzero_mask.h"
#include "jpeg/jpeg_test_files.h"
#include "support/reference_files.h"
#include "util/image_exception.h"

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;

uint64_t fnv1a(const std::string& bytes, uint64_t hash) {
    for (const char b : bytes) hash = (hash ^ static_cast<uint8_t>(b)) * 0x100000001B3ull;
    return hash;
}

// The decode's pixels, or its failure message.
std::string decodedOrFailure(const Bytes& bytes) {
    try {
        return guardDecode([&] {
            JpegData data(DecodeLimits{});
            const Image image = data.decodeImage(bytes);
            const auto pixels = image.buffer();
            return std::to_string(image.width()) + "x" + std::to_string(image.height()) + ":" +
                   std::string(pixels.begin(), pixels.end());
        });
    } catch (const ImageException& e) {
        return "error: " + e.message();
    }
}

// A 75 x 53 picture: gradients with noise, so that every band has non-zero coefficients to
// correct and zero ones to fill.
std::string picture() {
    std::string ppm = "P6\n75 53\n255\n";
    uint32_t seed = 2026;
    for (int y = 0; y < 53; ++y) {
        for (int x = 0; x < 75; ++x) {
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1103515245 + 12345;
                const int noise = static_cast<int>((seed >> 16) & 63) - 32;
                const int v = (x * (3 + c) + y * (5 - c)) % 256 + noise;
                ppm.push_back(static_cast<char>(v < 0 ? 0 : v > 255 ? 255 : v));
            }
        }
    }
    return ppm;
}

// Luma refined three times with split bands, chroma twice.
constexpr const char* kColourScans =
    "0,1,2: 0 0 0 2; 0: 1 5 0 3; 1: 1 63 0 2; 2: 1 63 0 2; 0: 6 63 0 3; 0: 1 9 3 2;"
    "0: 10 63 3 2; 0,1,2: 0 0 2 1; 1: 1 63 2 1; 2: 1 63 2 1; 0: 1 63 2 1; 0: 1 63 1 0;"
    "1: 1 63 1 0; 2: 1 63 1 0; 0,1,2: 0 0 1 0;";
constexpr const char* kGreyScans =
    "0: 0 0 0 2; 0: 1 4 0 3; 0: 5 63 0 3; 0: 1 63 3 2; 0: 0 0 2 1; 0: 1 30 2 1; 0: 31 63 2 1;"
    "0: 0 0 1 0; 0: 1 63 1 0;";

struct Variant {
    const char* name;
    std::string options;
    uint64_t digest;  // of every outcome below, recorded before the scan decoder was reworked
};

TEST(JpegRefinement, OutcomesMatchRecordedDigests) {
    std::string version;
    if (!test::haveTool("cjpeg")) FAIL() << "cjpeg not installed";
    test::runCapture("cjpeg -version", version);
    // The digests hold for the files that this encoder version writes.
    if (version.find("version 2.1.5") == std::string::npos) {
        GTEST_SKIP() << "the digests were recorded with libjpeg-turbo 2.1.5's cjpeg";
    }
    test::ScratchDir dir("jpeg_refinement");
    const std::string ppm = picture();
    test::writeFile(dir.file("src.ppm"), Bytes(ppm.begin(), ppm.end()));
    test::writeFile(dir.file("colour.txt"),
                    Bytes(kColourScans, kColourScans + std::string_view(kColourScans).size()));
    test::writeFile(dir.file("grey.txt"),
                    Bytes(kGreyScans, kGreyScans + std::string_view(kGreyScans).size()));
    const std::vector<Variant> variants = {
        {"simple 4:2:0", "-progressive", 0x9839c9d06aaed3f7ull},
        {"simple 4:4:4, quality 95", "-progressive -sample 1x1 -quality 95", 0xaf5eeac45bbbf717ull},
        {"simple, restart every MCU", "-progressive -restart 1", 0x52b798d2c71db7eeull},
        {"split bands", "-scans " + dir.file("colour.txt"), 0x344e1a1cec1b1e05ull},
        {"split bands 4:4:4, restarts",
         "-scans " + dir.file("colour.txt") + " -sample 1x1 -restart 2", 0x1183ff8ef6c6773bull},
        {"grey, split bands", "-grayscale -scans " + dir.file("grey.txt"), 0x5eecba855faab9a6ull},
    };
    for (const Variant& v : variants) {
        const std::string jpg = dir.file("out.jpg");
        ASSERT_TRUE(
            test::runQuietly("cjpeg " + v.options + " " + dir.file("src.ppm") + " > " + jpg))
            << v.name;
        const Bytes file = test::readFile(jpg);
        const size_t data = testing::findMarker(file, 0xDA);
        ASSERT_LT(data + 64, file.size()) << v.name;
        const size_t tail = file.size() - data;
        uint64_t digest = 0xCBF29CE484222325ull;
        int images = 0;
        auto add = [&](const Bytes& bytes) {
            const std::string o = decodedOrFailure(bytes);
            images += o.rfind("error", 0) != 0;
            digest = fnv1a(o, fnv1a("|", digest));
        };
        add(file);
        // Cut short at 20 points, with and without an end marker.
        for (size_t i = 1; i <= 20; ++i) {
            Bytes cut(file.begin(),
                      file.begin() + static_cast<std::ptrdiff_t>(data + tail * i / 21));
            add(cut);
            cut.insert(cut.end(), {0xFF, 0xD9});
            add(cut);
        }
        // Damaged: one to three bytes of the scans changed.
        uint32_t seed = 7;
        for (int i = 0; i < 60; ++i) {
            Bytes damaged = file;
            for (int j = 0; j <= i % 3; ++j) {
                seed = seed * 1103515245 + 12345;
                const size_t at = data + 12 + (seed >> 8) % (tail - 14);
                damaged[at] = static_cast<uint8_t>(damaged[at] ^ (1 + (seed >> 3) % 255));
            }
            add(damaged);
        }
        EXPECT_GT(images, 20) << v.name;
        EXPECT_EQ(digest, v.digest) << v.name;
    }
}

TEST(JpegRefinement, NonzeroMaskEqualsThePlainWalk) {
    int16_t block[64] = {};
    EXPECT_EQ(jpegZigZagNonzero(block), 0u);
    // Each position alone, with the extreme values.
    for (int i = 0; i < 64; ++i) {
        for (const int16_t value : {int16_t{1}, int16_t{-1}, int16_t{32767}, int16_t{-32768}}) {
            block[i] = value;
            EXPECT_EQ(jpegZigZagNonzero(block), jpegZigZagNonzeroPlain(block)) << i;
            block[i] = 0;
        }
        EXPECT_EQ(jpegZigZagNonzeroPlain(block), 0u);
    }
    for (int k = 0; k < 64; ++k) {
        block[dctZigZag[static_cast<size_t>(k)]] = 5;
        EXPECT_EQ(jpegZigZagNonzeroPlain(block), uint64_t{1} << k);
        block[dctZigZag[static_cast<size_t>(k)]] = 0;
    }
    uint32_t seed = 99;
    for (int n = 0; n < 2000; ++n) {
        for (int16_t& c : block) {
            seed = seed * 1103515245 + 12345;
            c = (seed >> 16) % 3 == 0 ? static_cast<int16_t>(seed >> 8) : 0;
        }
        ASSERT_EQ(jpegZigZagNonzero(block), jpegZigZagNonzeroPlain(block)) << n;
    }
}

}  // namespace
}  // namespace codec
