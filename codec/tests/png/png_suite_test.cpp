// PngSuite: every file decodes to exactly the pixels of ImageMagick's decode (libpng), and every
// file that must be rejected fails or gives no image. The suite comes from libsixel-examples.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "formats/png_decoder.h"
#include "png/png_test_util.h"
#include "support/magick_tool.h"
#include "support/reference_files.h"
#include "util/image_exception.h"

namespace codec {
namespace {

namespace fs = std::filesystem;

using test::readFile;

// ImageMagick's decode of every file (libpng underneath) as 16-bit RGBA, in one run of
// convert: path -> samples.
std::map<std::string, std::vector<uint16_t>> referenceDecodes(const std::vector<fs::path>& files) {
    std::map<std::string, std::vector<uint16_t>> result;
    const auto tool = test::magickConvertPath();
    if (!tool || files.empty()) return result;
    const fs::path out = fs::path(::testing::TempDir()) / ("pngsuite_" + std::to_string(getpid()));
    fs::create_directories(out);
    std::string command = *tool;
    for (const fs::path& f : files) command += " '" + f.string() + "'";
    // Leave the samples as stored: no conversion by the files' gAMA.
    command += " -set colorspace sRGB -depth 16 -endian MSB +adjoin '" +
               (out / "%03d.rgba").string() + "'";
    if (test::runQuietly(command)) {
        for (size_t i = 0; i < files.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%03zu.rgba", i);
            const std::vector<uint8_t> bytes = readFile(out / name);
            std::vector<uint16_t> samples(bytes.size() / 2);
            for (size_t k = 0; k < samples.size(); ++k) {
                samples[k] = static_cast<uint16_t>((bytes[2 * k] << 8) | bytes[2 * k + 1]);
            }
            result[files[i].string()] = std::move(samples);
        }
    }
    fs::remove_all(out);
    return result;
}

// Files that must be rejected: true where the decoder throws, false where it gives no image.
const std::map<std::string, bool> kRejected = {
    {"xc1n0g08.png", false},  // colour type 1
    {"xc9n2c08.png", false},  // colour type 9
    {"xcrn0g04.png", false},  // signature damaged by CR LF conversion
    {"xcsn0g01.png", true},   // IDAT checksum
    {"xd0n2c08.png", false},  // bit depth 0
    {"xd3n2c08.png", false},  // bit depth 3
    {"xd9n2c08.png", false},  // bit depth 99
    {"xdtn0g01.png", false},  // no IDAT: the stream ends before the first row
    {"xhdn0g08.png", true},   // IHDR checksum
    {"xlfn0g04.png", false},  // signature damaged by LF conversion
    {"xs1n0g01.png", false},  // signature byte 1
    {"xs2n0g01.png", false},  // signature byte 2
    {"xs4n0g01.png", false},  // signature byte 4
    {"xs7n0g01.png", false},  // signature byte 7
};

TEST(PngSuite, RejectedFiles) {
    int seen = 0;
    for (const fs::path& path : testing::pngSuiteFiles()) {
        const std::string name = path.filename().string();
        if (name[0] != 'x') continue;
        ++seen;
        const auto expected = kRejected.find(name);
        ASSERT_NE(expected, kRejected.end()) << name << " has no expected outcome";
        const std::vector<uint8_t> bytes = readFile(path);
        PngDecoder decoder;
        if (expected->second) {
            EXPECT_THROW(decoder.decode(bytes), ImageException) << name;
        } else {
            EXPECT_FALSE(decoder.decode(bytes)) << name;
        }
    }
    EXPECT_EQ(seen, static_cast<int>(kRejected.size()));
}

TEST(PngSuite, PixelsEqualTheReferenceDecode) {
    ASSERT_TRUE(test::magickConvertPath()) << "ImageMagick is not installed";
    std::vector<fs::path> files;
    for (const fs::path& path : testing::pngSuiteFiles()) {
        if (path.filename().string()[0] != 'x') files.push_back(path);
    }
    const auto references = referenceDecodes(files);
    ASSERT_EQ(references.size(), files.size()) << "convert failed";
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        PngDecoder decoder;
        std::optional<Image> image = decoder.decode(readFile(path), 0);
        ASSERT_TRUE(image);
        const std::vector<uint16_t>& ref = references.at(path.string());
        ASSERT_EQ(ref.size(), static_cast<size_t>(image->width()) * image->height() * 4);
        // Values compare across scales exactly: ours / ourMax == theirs / 65535.
        int mismatches = 0;
        for (int y = 0; y < image->height(); ++y) {
            for (int x = 0; x < image->width(); ++x) {
                const Pixel p = image->getPixel(x, y);
                const int64_t ourMax = static_cast<int64_t>(p.maxChannelValue());
                const double ours[4] = {p.r(), p.g(), p.b(), p.a()};
                const uint16_t* theirs = &ref[(static_cast<size_t>(y) * image->width() + x) * 4];
                for (int c = 0; c < 4; ++c) {
                    if (static_cast<int64_t>(ours[c]) * 65535 != int64_t{theirs[c]} * ourMax &&
                        mismatches++ < 3) {
                        ADD_FAILURE()
                            << "pixel (" << x << ", " << y << ") channel " << c << ": " << ours[c]
                            << "/" << ourMax << " vs " << theirs[c] << "/65535";
                    }
                }
            }
        }
    }
    EXPECT_GT(files.size(), 150u);
}

}  // namespace
}  // namespace codec
