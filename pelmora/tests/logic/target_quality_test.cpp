// The qualities, sizes and bytes that target-size compression gives on real photos, recorded from
// the straightforward search (a fresh encode of the fitted, flattened image per probe). Faster
// searches must find the same qualities and write the same files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "logic/compress/compressor_ops.h"
#include "support/reference_files.h"

namespace fs = std::filesystem;

namespace pelmora {
namespace {

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (const uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

struct Case {
    const char* input;  // a wallpaper, or a file made from one (see SetUp)
    int maxDimension;
    int targetValue;
    SizeUnit unit;
    int quality;
    int64_t bytes;
    uint64_t hash;
};

constexpr const char* kSafeLanding =
    "/usr/share/wallpapers/SafeLanding/contents/images/5120x2880.jpg";
constexpr const char* kAutumn = "/usr/share/wallpapers/Autumn/contents/images/1280x1024.jpg";
constexpr const char* kCascade = "/usr/share/wallpapers/Cascade/contents/images/3840x2160.png";

class TargetQuality : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pelmora-target-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(TargetQuality, RecordedQualitiesAndFiles) {
    for (const char* file : {kSafeLanding, kAutumn, kCascade}) {
        if (!fs::exists(file)) FAIL() << file << " missing (plasma-workspace-wallpapers)";
    }
    // Alpha inputs: partly transparent (alpha from the luminance) and opaque with an alpha
    // channel, both RGBA PNGs.
    const std::string partial = (dir / "partial.png").string();
    const std::string opaque = (dir / "opaque.png").string();
    if (!codec::test::runQuietly(
            std::string("convert ") + kAutumn +
            " \\( +clone -colorspace gray \\) -compose CopyOpacity -composite PNG32:" + partial) ||
        !codec::test::runQuietly(std::string("convert ") + kAutumn +
                                 " -alpha set PNG32:" + opaque)) {
        FAIL() << "ImageMagick is not installed";
    }
    const Case cases[] = {
        // The user's targets on a 14.7 MP photo.
        {kSafeLanding, 0, 1000, SizeUnit::kb, 19, 1023660, 0x4c9b4d838fb61cdfull},
        {kSafeLanding, 2048, 300, SizeUnit::kb, 46, 305018, 0x80206b7227625fd2ull},
        {kSafeLanding, 0, 3, SizeUnit::mb, 59, 2730337, 0x7fa5af30cb68feccull},
        {kSafeLanding, 1000, 40, SizeUnit::kb, 16, 39796, 0x31c30e9cc41e4fb3ull},
        // Below quality 10's size, and above quality 95's.
        {kAutumn, 0, 10, SizeUnit::kb, 10, 144711, 0x991a04b44b56bf54ull},
        {kAutumn, 0, 5, SizeUnit::mb, 95, 1460422, 0x6d945c7f0f7004d9ull},
        {kAutumn, 0, 400, SizeUnit::kb, 57, 391607, 0x754fab44a5a860dbull},
        {kAutumn, 640, 45, SizeUnit::kb, 76, 44280, 0x0d260ed37bcd6cdfull},
        {kCascade, 0, 300, SizeUnit::kb, 59, 305999, 0x4d90365a0d8f896bull},
        {kCascade, 1920, 200, SizeUnit::kb, 90, 195385, 0x954ec635ade46fe6ull},
        {partial.c_str(), 0, 250, SizeUnit::kb, 60, 250874, 0xcded89124b3e1ab3ull},
        {partial.c_str(), 900, 60, SizeUnit::kb, 81, 60538, 0xf3e605ab5c232de1ull},
        {opaque.c_str(), 0, 400, SizeUnit::kb, 57, 382384, 0x03d623093d2484deull},
    };
    const fs::path out = dir / "out";
    fs::create_directories(out);
    for (const Case& c : cases) {
        CompressionSettings s;
        s.mode = CompressionMode::targetSize;
        s.maxDimension = c.maxDimension;
        s.targetValue = c.targetValue;
        s.unit = c.unit;
        const CompressionOutcome o = CompressorOps::compressSync(c.input, s, out.string());
        ASSERT_TRUE(o.ok()) << c.input;
        const uint64_t hash = fnv1a(codec::test::readFile(*o.outputPath));
        fs::remove(*o.outputPath);
        EXPECT_EQ(o.qualityUsed, c.quality)
            << c.input << " " << c.maxDimension << " " << c.targetValue;
        EXPECT_EQ(o.outputBytes, c.bytes)
            << c.input << " " << c.maxDimension << " " << c.targetValue;
        EXPECT_EQ(hash, c.hash) << c.input << " " << c.maxDimension << " " << c.targetValue;
    }
}

}  // namespace
}  // namespace pelmora
