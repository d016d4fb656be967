// The lossy decoder against dwebp on files that real encoders make: cwebp over the range of its
// settings and sizes (and vpxenc for what cwebp never writes: several token partitions, loop
// filter deltas, profiles 1 to 3), and the large WebP photographs of gnome-backgrounds. The Y, U
// and V planes after filtering must equal `dwebp -yuv`; RGBA is compared with `dwebp -pam`.
// Both dwebp runs pass -nodither: dwebp may otherwise add noise to the chroma of coarsely
// quantised files, which is not part of the format.
//
// Tolerance of RGBA, as measured on these files: dwebp converts YUV to RGB with 8-bit partial
// products rounded down separately, our conversion keeps full precision, so single channels
// differ by at most 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "webp/vp8_test_util.h"
#include "webp/webp_test_util.h"

namespace codec::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSource = "/usr/share/wallpapers/Autumn/contents/images/640x480.jpg";
constexpr int kRgbaTolerance = 1;

// The commands that write dwebp's decode of `webp` as <ref>.yuv and <ref>.pam.
std::vector<std::string> dwebpCommands(const std::string& webp, const std::string& ref) {
    return {"dwebp -nodither -yuv " + webp + " -o " + ref + ".yuv",
            "dwebp -nodither -pam " + webp + " -o " + ref + ".pam"};
}

// VP8's decode of `webp` against dwebp's in <ref>.yuv and <ref>.pam; `label` names the case in
// messages.
void expectMatchesDwebp(const std::string& webp, const std::string& ref, const std::string& label) {
    const std::optional<LossyChunks> chunks = lossyChunks(readFile(webp));
    ASSERT_TRUE(chunks) << label;
    const std::optional<VP8Planes> planes = decodeLossy(*chunks);
    ASSERT_TRUE(planes) << label;

    const Bytes yuv = readFile(ref + ".yuv");
    const size_t ySize = planes->y.size();
    const size_t uvSize = planes->u.size();
    // With an alpha plane, dwebp writes it after V.
    const bool alpha = chunks->alph.has_value();
    ASSERT_EQ(yuv.size(), ySize + 2 * uvSize + (alpha ? ySize : 0)) << label;
    EXPECT_TRUE(std::equal(planes->y.begin(), planes->y.end(), yuv.begin())) << label << ": Y";
    EXPECT_TRUE(std::equal(planes->u.begin(), planes->u.end(), yuv.begin() + ySize))
        << label << ": U";
    EXPECT_TRUE(std::equal(planes->v.begin(), planes->v.end(), yuv.begin() + ySize + uvSize))
        << label << ": V";

    const std::optional<PnmImage> pam = readPnm(readFile(ref + ".pam"));
    ASSERT_TRUE(pam) << label;
    ASSERT_EQ(pam->width, planes->rgba.width()) << label;
    ASSERT_EQ(pam->height, planes->rgba.height()) << label;
    const std::span<const uint8_t> ours = planes->rgba.toUint8List();
    ASSERT_EQ(pam->pixels.size(), ours.size()) << label;
    int maxDiff = 0;
    size_t differing = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        const int d = std::abs(int{ours[i]} - int{pam->pixels[i]});
        maxDiff = std::max(maxDiff, d);
        differing += d != 0;
        // Alpha is exact: the plane, and 255 without one.
        if (i % 4 == 3 && d != 0) {
            ADD_FAILURE() << label << ": alpha of pixel " << i / 4;
            return;
        }
    }
    EXPECT_LE(maxDiff, kRgbaTolerance) << label;
    std::printf("%-40s %5dx%-5d RGBA max diff %d, %zu of %zu samples differ\n", label.c_str(),
                pam->width, pam->height, maxDiff, differing, ours.size());
}

struct CwebpCase {
    int width;
    int height;
    const char* args;
};

TEST(VP8Conformance, CwebpSettingsAndSizes) {
    if (!webpToolsPresent() || !fs::exists(kSource)) {
        FAIL() << "needs cwebp, dwebp (webp) and " << kSource << " (plasma-workspace-wallpapers)";
    }
    const CwebpCase cases[] = {
        {160, 120, "-q 0"},
        {160, 120, "-q 50"},
        {160, 120, "-q 100"},
        {160, 120, "-f 0"},
        {160, 120, "-nostrong"},
        {160, 120, "-strong -sharpness 0"},
        {160, 120, "-strong -sharpness 1"},
        {160, 120, "-strong -sharpness 2"},
        {160, 120, "-strong -sharpness 3"},
        {160, 120, "-strong -sharpness 4"},
        {160, 120, "-strong -sharpness 5"},
        {160, 120, "-strong -sharpness 6"},
        {160, 120, "-strong -sharpness 7"},
        {160, 120, "-nostrong -sharpness 6"},
        {160, 120, "-segments 1"},
        {160, 120, "-segments 4 -sns 100"},
        {160, 120, "-sns 0"},
        {160, 120, "-m 0"},
        {160, 120, "-m 6"},
        {160, 120, "-q 90 -partition_limit 100"},
        {160, 120, "-f 100 -q 10"},
        {1, 1, "-q 75"},
        {1, 37, "-q 75"},
        {37, 1, "-q 75"},
        {17, 17, "-q 75"},
        {2, 2, "-q 75"},
        {33, 18, "-q 30 -nostrong"},
        {250, 190, "-q 80 -m 6 -segments 4"},
    };
    // Every case's file and dwebp's decode of it, made once a run.
    std::vector<std::string> commands;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CwebpCase& c = cases[i];
        const std::string file = "{}/case" + std::to_string(i);
        commands.push_back("cwebp " + std::string(c.args) + " -resize " + std::to_string(c.width) +
                           " " + std::to_string(c.height) + " " + kSource + " -o " + file +
                           ".webp");
        for (const std::string& command : dwebpCommands(file + ".webp", file)) {
            commands.push_back(command);
        }
    }
    const ReferenceFiles dir("vp8-cwebp", commands);
    ASSERT_EQ(dir.failed(), "");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CwebpCase& c = cases[i];
        const std::string file = dir.file("case" + std::to_string(i));
        expectMatchesDwebp(file + ".webp", file,
                           std::to_string(c.width) + " " + std::to_string(c.height) + " " + c.args);
    }
}

// An RGBA pattern (alpha ramps, with fully transparent lines) as a PAM file, which cwebp reads.
void writePattern(const std::string& path, int w, int h) {
    Bytes b;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            b.push_back(static_cast<uint8_t>(x * 7 + y * 3));
            b.push_back(static_cast<uint8_t>(x * x + y));
            b.push_back(static_cast<uint8_t>(y * 11));
            b.push_back(y % 9 == 0 ? 0 : static_cast<uint8_t>(w > 1 ? x * 255 / (w - 1) : 128));
        }
    }
    writeFile(path, pnmFile(w, h, 4, b));
}

// Alpha planes as cwebp writes them: raw, lossless with each prediction filter, with level
// reduction, at odd sizes.
TEST(VP8Conformance, AlphaPlanes) {
    if (!webpToolsPresent()) FAIL() << "needs cwebp and dwebp (webp)";
    const CwebpCase cases[] = {
        {67, 45, "-alpha_method 0 -alpha_filter none"},
        {67, 45, "-alpha_method 1 -alpha_filter none"},
        {67, 45, "-alpha_method 1 -alpha_filter fast"},
        {67, 45, "-alpha_method 1 -alpha_filter best"},
        {67, 45, "-alpha_q 30"},
        {1, 1, "-q 50"},
        {33, 1, "-q 50"},
        {1, 33, "-alpha_filter best"},
        {129, 100, "-q 20 -alpha_method 1 -alpha_filter best -alpha_q 70"},
    };
    ScratchDir dir("vp8-conformance");
    for (const CwebpCase& c : cases) {
        const std::string label =
            std::to_string(c.width) + "x" + std::to_string(c.height) + " alpha " + c.args;
        writePattern(dir.file("src.pam"), c.width, c.height);
        ASSERT_TRUE(runQuietly("cwebp " + std::string(c.args) + " " + dir.file("src.pam") + " -o " +
                               dir.file("case.webp")))
            << label;
        ASSERT_TRUE(lossyChunks(readFile(dir.file("case.webp")))->alph) << label;
        for (const std::string& command : dwebpCommands(dir.file("case.webp"), dir.file("ref"))) {
            ASSERT_TRUE(runQuietly(command)) << label;
        }
        expectMatchesDwebp(dir.file("case.webp"), dir.file("ref"), label);
    }
}

// vpxenc writes what cwebp does not: 2, 4 and 8 token partitions, loop-filter deltas for the
// sub-block mode, and profiles 1 to 3 (simple filter).
TEST(VP8Conformance, VpxencKeyFrames) {
    if (!webpToolsPresent() || !haveTool("vpxenc") || !fs::exists(kSource)) {
        FAIL() << "needs cwebp, dwebp (webp), vpxenc (vpx-tools) and " << kSource;
    }
    struct Case {
        int width;
        int height;
        const char* args;
    };
    const Case cases[] = {
        {176, 144, "--token-parts=1"},
        {176, 144, "--token-parts=2 --sharpness=3"},
        {200, 150, "--token-parts=3 --min-q=2 --max-q=10"},
        {200, 150, "--token-parts=3 --min-q=52 --max-q=63"},
        {99, 67, "--profile=1 --token-parts=2"},
        {99, 67, "--profile=2"},
        {64, 48, "--profile=3 --sharpness=7"},
    };
    // The source as raw I420 of each requested size, through a lossless round of dwebp, and
    // vpxenc's frame of it, made once a run.
    std::vector<std::string> commands;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string w = std::to_string(c.width), h = std::to_string(c.height);
        const std::string file = "{}/case" + std::to_string(i);
        commands.push_back("cwebp -q 100 -resize " + w + " " + h + " " + kSource + " -o " + file +
                           ".src.webp");
        commands.push_back("dwebp -nodither -yuv " + file + ".src.webp -o " + file + ".src.yuv");
        commands.push_back("vpxenc --codec=vp8 --i420 -w " + w + " -h " + h + " --limit=1 --ivf " +
                           c.args + " -o " + file + ".ivf " + file + ".src.yuv");
    }
    const ReferenceFiles made("vp8-vpxenc", commands);
    ASSERT_EQ(made.failed(), "");
    ScratchDir dir("vp8-conformance");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string label =
            std::to_string(c.width) + "x" + std::to_string(c.height) + " vpxenc " + c.args;
        // IVF: a 32-byte file header, then per frame a 12-byte header (size, time stamp).
        const Bytes ivf = readFile(made.file("case" + std::to_string(i) + ".ivf"));
        ASSERT_GE(ivf.size(), 44u) << label;
        const size_t size = ivf[32] | (ivf[33] << 8) | (ivf[34] << 16) | (size_t{ivf[35]} << 24);
        ASSERT_GE(ivf.size(), 44 + size) << label;
        const Bytes frame(ivf.begin() + 44, ivf.begin() + 44 + static_cast<ptrdiff_t>(size));
        writeFile(dir.file("case.webp"), wrapVp8(frame));
        for (const std::string& command : dwebpCommands(dir.file("case.webp"), dir.file("ref"))) {
            ASSERT_TRUE(runQuietly(command)) << label;
        }
        expectMatchesDwebp(dir.file("case.webp"), dir.file("ref"), label);
    }
}

// WebP photographs that gnome-backgrounds ships: the largest, the one with the most RGBA
// differences, a graphic and a small one (all 16 of them matched when this was written).
TEST(VP8Conformance, GnomeBackgrounds) {
    const fs::path folder = "/usr/share/backgrounds/gnome";
    if (!haveTool("dwebp") || !fs::is_directory(folder)) {
        FAIL() << "needs dwebp (webp) and gnome-backgrounds";
    }
    const char* names[] = {"pixels-l.webp", "licorice-d.webp", "symbolic-l.webp", "vnc-d.webp"};
    // dwebp's decodes, made once a run.
    std::vector<std::string> commands;
    for (const char* name : names) {
        for (const std::string& command :
             dwebpCommands((folder / name).string(), "{}/" + std::string(name))) {
            commands.push_back(command);
        }
    }
    const ReferenceFiles dir("vp8-gnome", commands);
    ASSERT_EQ(dir.failed(), "");
    for (const char* name : names)
        expectMatchesDwebp((folder / name).string(), dir.file(name), name);
}

}  // namespace
}  // namespace codec::test
