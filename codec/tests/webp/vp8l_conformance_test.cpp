// Lossless files from cwebp decode exactly as dwebp decodes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "formats/webp/vp8l.h"
#include "webp/webp_test_util.h"

namespace codec {
namespace {

using test::PnmImage;

// Synthetic patterns and wallpaper photos are encoded losslessly by cwebp, then decoded by both
// dwebp and VP8L, and the two results must agree in each byte. makePixels fills RGBA for a Kind,
// the test stores it as a PAM file and encodes it at several -z levels, and expectSame passes the
// file's bytes through decodeLossless before comparing them. Output names are reused from round to
// round, so a file has to be decoded and compared before the next encode replaces it. The numeric
// value of a Kind picks its entry in name() and its first seed, so the order of the values
// matters.
enum class Kind { palette2, palette4, palette16, palette256, gradient, noise, tiles };

std::string name(Kind k) {
    const char* names[] = {"palette2", "palette4", "palette16", "palette256",
                           "gradient", "noise",    "tiles"};
    return names[static_cast<int>(k)];
}

std::vector<uint8_t> makePixels(Kind kind, int w, int h, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    // Gradient, noise and tiles fall into the 256 case too; of these only tiles reads the palette,
    // and just its first seven entries.
    const int colours = kind == Kind::palette2    ? 2
                        : kind == Kind::palette4  ? 4
                        : kind == Kind::palette16 ? 16
                                                  : 256;
    std::vector<uint32_t> palette(colours);
    // About half of the entries are forced opaque while the others keep a random alpha, so
    // palettes mix both kinds.
    for (auto& c : palette) c = rng() | (rng() & 1 ? 0xFF000000u : 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            uint32_t v = 0;
            switch (kind) {
                case Kind::gradient:
                    // Alpha is 255 along the first row and column and falls with x * y. In a 9 x 7
                    // image, x 4 and y 3 give red 4 * 255 / 9 = 113, green 109, blue 7 and alpha
                    // 255 - 12 = 243.
                    v = static_cast<uint32_t>((x * 255 / w) << 16 | (y * 255 / h) << 8 |
                                              ((x + y) & 0xFF) | (255 - (x * y) % 256) << 24);
                    break;
                case Kind::noise:
                    v = rng();
                    break;
                case Kind::tiles:
                    // Repeats invite back-references and cache hits.
                    v = palette[((x / 3) ^ (y / 2)) % 7] + static_cast<uint32_t>(x % 5);
                    break;
                default:
                    v = palette[rng() % colours];
            }
            // v holds alpha in its top byte, then red, green and blue, while the PAM file wants
            // the order R, G, B, A.
            p[0] = static_cast<uint8_t>(v >> 16);
            p[1] = static_cast<uint8_t>(v >> 8);
            p[2] = static_cast<uint8_t>(v);
            p[3] = static_cast<uint8_t>(v >> 24);
        }
    }
    return px;
}

std::string photoSource() {
    for (const char* p : {"/usr/share/wallpapers/Autumn/contents/images/640x480.jpg",
                          "/usr/share/wallpapers/BytheWater/contents/images/640x480.jpg"}) {
        if (std::filesystem::exists(p)) return p;
    }
    return {};
}

std::optional<Image> decodeLossless(const std::vector<uint8_t>& file) {
    const auto chunk = test::findChunk(file, "VP8L");
    if (!chunk) return std::nullopt;
    // The buffer covers just the chunk's payload, because VP8L expects its signature byte first
    // and not the RIFF header.
    InputBuffer input(file, false, static_cast<int64_t>(chunk->offset),
                      static_cast<int64_t>(chunk->size));
    WebPInfo info;
    return VP8L(input, info).decode();
}

void expectSame(const std::vector<uint8_t>& file, const PnmImage& ref, const std::string& what) {
    // A failed ASSERT in this helper ends the helper alone; the calling test goes on with its next
    // file.
    const std::optional<Image> image = decodeLossless(file);
    ASSERT_TRUE(image.has_value()) << what;
    ASSERT_EQ(image->width(), ref.width) << what;
    ASSERT_EQ(image->height(), ref.height) << what;
    ASSERT_EQ(ref.depth, 4);
    const auto bytes = image->toUint8List();
    for (int y = 0; y < ref.height; ++y) {
        for (int x = 0; x < ref.width * 4; ++x) {
            const size_t i = static_cast<size_t>(y) * ref.width * 4 + x;
            // The image's rows are rowStride() bytes apart, whereas dwebp's pixels are packed, so
            // the two sides need their own index.
            ASSERT_EQ(bytes[static_cast<size_t>(y) * image->rowStride() + x], ref.pixels[i])
                << what << " at x " << x / 4 << " channel " << x % 4 << " y " << y;
        }
    }
}

class CwebpLossless : public ::testing::TestWithParam<Kind> {};

TEST_P(CwebpLossless, DecodesAsDwebp) {
    if (!test::webpToolsPresent()) FAIL() << "cwebp/dwebp not installed (webp package)";
    test::ScratchDir dir{"webp_test"};
    // Two-colour images can be packed eight pixels to a byte, and widths 9 and 131 then leave 1
    // and 3 pixels in the last byte of a row.
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {9, 7}, {64, 40}, {131, 67}};
    const Kind kind = GetParam();
    // n grows by one per encode, 12 in all, so the seeds of two kinds never meet: noise, value 5,
    // uses 500, 503, 506 and 509 for its four sizes.
    uint32_t n = static_cast<uint32_t>(kind) * 100;
    {
        for (const auto& [w, h] : sizes) {
            const std::string pam = dir.file("in.pam");
            test::writeFile(pam, test::pnmFile(w, h, 4, makePixels(kind, w, h, n)));
            for (const int z : {0, 4, 9}) {
                const std::string out = dir.file("out.webp");
                const std::string what = name(kind) + " " + std::to_string(w) + "x" +
                                         std::to_string(h) + " -z " + std::to_string(z);
                // With -exact, cwebp keeps the colours under fully transparent pixels, so the
                // stream carries the pattern as it was made.
                ASSERT_TRUE(test::runQuietly("cwebp -quiet -lossless -exact -z " +
                                             std::to_string(z) + " " + pam + " -o " + out))
                    << what;
                const auto ref = test::dwebpDecode(out);
                ASSERT_TRUE(ref.has_value()) << what;
                expectSame(test::readFile(out), *ref, what);
                ++n;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(VP8LConformance, CwebpLossless,
                         ::testing::Values(Kind::palette2, Kind::palette4, Kind::palette16,
                                           Kind::palette256, Kind::gradient, Kind::noise,
                                           Kind::tiles),
                         [](const auto& info) { return name(info.param); });

class CwebpLosslessPhoto : public ::testing::TestWithParam<int> {};

TEST_P(CwebpLosslessPhoto, DecodesAsDwebp) {
    if (!test::webpToolsPresent()) FAIL() << "cwebp/dwebp not installed (webp package)";
    const std::string src = photoSource();
    if (src.empty()) FAIL() << "no wallpaper photo (plasma-workspace-wallpapers)";
    test::ScratchDir dir{"webp_test"};
    const int z = GetParam();
    {
        // Odd widths; the larger one spans many 16-row batches.
        for (const char* resize : {"-resize 161 0", "-resize 333 250"}) {
            const std::string out = dir.file("photo.webp");
            const std::string what = std::string(resize) + " -z " + std::to_string(z);
            ASSERT_TRUE(test::runQuietly("cwebp -quiet -lossless -exact -z " + std::to_string(z) +
                                         " " + resize + " " + src + " -o " + out));
            const auto ref = test::dwebpDecode(out);
            ASSERT_TRUE(ref.has_value()) << what;
            expectSame(test::readFile(out), *ref, what);
        }
    }
}

// Range leaves out its end, so the levels run from 0 to 9.
INSTANTIATE_TEST_SUITE_P(VP8LConformance, CwebpLosslessPhoto, ::testing::Range(0, 10));

}  // namespace
}  // namespace codec
