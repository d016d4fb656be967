// Alpha planes from cwebp decode exactly as dwebp decodes them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formats/webp/webp_alpha.h"
#include "webp/webp_test_util.h"

namespace codec {
namespace {

// Alpha with smooth ramps, flat areas and noise, so that every filter and both lossless paths
// (palette and full) occur.
std::vector<uint8_t> makeRgba(int w, int h, int levels, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 7);
            p[1] = static_cast<uint8_t>(y * 5);
            p[2] = static_cast<uint8_t>(rng());
            // A ramp over the width that shifts by 3 per row and wraps at 256. The max keeps a
            // width of 1 from dividing by zero. The lines below override one another in order, so
            // the first pixel's 128 wins over the flat 8 x 8 areas and the noise rows 5, 16, 27
            // and so on.
            int a = (x * 255 / std::max(1, w - 1) + y * 3) % 256;
            if ((x / 8 + y / 8) % 3 == 0) a = 255;
            if (y % 11 == 5) a = static_cast<int>(rng() % 256);
            if (x == 0 && y == 0) a = 128;  // never opaque, so the file keeps its plane
            // Rounds down to a multiple of the step. With 4 levels the step is 64, so 200 becomes
            // 192, 255 also becomes 192 and the first pixel stays 128; 0 levels leaves alpha as it
            // is.
            if (levels > 0) a = a / (256 / levels) * (256 / levels);
            p[3] = static_cast<uint8_t>(a);
        }
    }
    return px;
}

std::optional<std::vector<uint8_t>> decodeAlpha(const std::vector<uint8_t>& file) {
    const auto vp8x = test::findChunk(file, "VP8X");
    const auto alph = test::findChunk(file, "ALPH");
    if (!vp8x || !alph) return std::nullopt;
    const uint8_t* v = file.data() + vp8x->offset;
    // VP8X stores the canvas size less one in 24 bits, low byte first: a width of 37 is stored as
    // 36, 0, 0. The ALPH chunk has no size of its own, so WebPAlpha must be told.
    const int w = (v[4] | v[5] << 8 | v[6] << 16) + 1;
    const int h = (v[7] | v[8] << 8 | v[9] << 16) + 1;
    InputBuffer input(file, false, static_cast<int64_t>(alph->offset),
                      static_cast<int64_t>(alph->size));
    WebPAlpha alpha(input, w, h);
    std::vector<uint8_t> plane(static_cast<size_t>(w) * h);
    // Bands as the lossy decoder asks for them.
    for (int row = 0; row < h; row += 16) {
        if (!alpha.decode(row, std::min(16, h - row), plane)) return std::nullopt;
    }
    if (!alpha.isAlphaDecoded) return std::nullopt;
    return plane;
}

TEST(WebPAlphaConformance, CwebpAlphaPlanesDecodeAsDwebp) {
    if (!test::webpToolsPresent()) FAIL() << "cwebp/dwebp not installed (webp package)";
    test::ScratchDir dir{"webp_test"};
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {37, 29}, {130, 70}};
    uint32_t seed = 1;
    for (const auto& [w, h] : sizes) {
        for (const int levels : {0, 4, 16}) {
            const std::string pam = dir.file("in.pam");
            test::writeFile(pam, test::pnmFile(w, h, 4, makeRgba(w, h, levels, seed++)));
            // Twelve option sets for each of nine inputs make 108 files. Quality 50 may change the
            // alpha values, which does no harm here, since the reference is dwebp's decode of the
            // same file and not the input.
            for (const char* method : {"0", "1"}) {
                for (const char* filter : {"none", "fast", "best"}) {
                    for (const char* q : {"100", "50"}) {
                        const std::string out = dir.file("out.webp");
                        const std::string args = std::string("-alpha_method ") + method +
                                                 " -alpha_filter " + filter + " -alpha_q " + q;
                        const std::string what = std::to_string(w) + "x" + std::to_string(h) +
                                                 " levels " + std::to_string(levels) + " " + args;
                        ASSERT_TRUE(test::runQuietly("cwebp -quiet -q 70 " + args + " " + pam +
                                                     " -o " + out))
                            << what;
                        const auto ref = test::dwebpDecode(out);
                        ASSERT_TRUE(ref.has_value()) << what;
                        const auto plane = decodeAlpha(test::readFile(out));
                        ASSERT_TRUE(plane.has_value()) << what;
                        // Colours are left out because they are lossy here; alpha must match
                        // exactly.
                        for (size_t i = 0; i < plane->size(); ++i) {
                            ASSERT_EQ((*plane)[i], ref->pixels[i * 4 + 3])
                                << what << " at " << i % w << "," << i / w;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace codec
