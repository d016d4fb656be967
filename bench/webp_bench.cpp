// Side by side in one run: decoding a large lossless WebP (made once with cwebp -lossless from a
// wallpaper photograph of Debian's plasma-workspace-wallpapers) with WebPDecoder and
// with libwebp (WebPDecodeRGBA), both from the same bytes in memory into RGBA. Two rows: warm
// buffers (the heap keeps freed memory, so both sides reuse pages already touched) and fresh
// memory (the heap is trimmed before every run, so both sides pay for first-touched pages).
// The two sides run in turn; prints the median of several runs and the ratio; the pixels are
// compared once.
#include <malloc.h>
#include <webp/decode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "formats/webp_decoder.h"

#include "bench_timing.h"

namespace {

constexpr int kRuns = 7;
const char* const kPhoto = "/usr/share/wallpapers/Autumn/contents/images/1920x1080.jpg";
const char* const kFile = "/tmp/pm-webp-bench-autumn-lossless.webp";

using bench::median;
using bench::timeMs;

}  // namespace

int main() {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
    if (!std::filesystem::exists(kFile)) {
        const std::string cmd = std::string("cwebp -quiet -lossless ") + kPhoto + " -o " + kFile;
        if (std::system(cmd.c_str()) != 0) {
            std::printf("cannot make %s (needs cwebp and plasma-workspace-wallpapers)\n", kFile);
            return 0;
        }
    }
    std::ifstream in(kFile, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    std::printf("ratio = our time / libwebp time (below 1: ours is faster); median of %d runs\n",
                kRuns);
    std::optional<codec::Image> image;
    uint8_t* theirs = nullptr;
    int w = 0, h = 0;
    auto runOurs = [&] {
        image.reset();
        image = codec::WebPDecoder().decode(bytes);
    };
    auto runLibwebp = [&] {
        WebPFree(theirs);
        theirs = WebPDecodeRGBA(bytes.data(), bytes.size(), &w, &h);
    };
    for (const bool fresh : {false, true}) {
        runOurs();
        runLibwebp();
        std::vector<double> oursTimes, libwebpTimes;
        for (int i = 0; i < kRuns; ++i) {
            if (fresh) {
                image.reset();
                malloc_trim(0);
            }
            oursTimes.push_back(timeMs(runOurs));
            if (fresh) {
                WebPFree(theirs);
                theirs = nullptr;
                malloc_trim(0);
            }
            libwebpTimes.push_back(timeMs(runLibwebp));
        }
        const double ours = median(oursTimes);
        const double libwebp = median(libwebpTimes);
        const auto px = image ? image->toUint8List() : std::span<uint8_t>();
        const bool same = theirs && px.size() == static_cast<size_t>(w) * h * 4 &&
                          std::equal(px.begin(), px.end(), theirs);
        std::printf("lossless %dx%d, %-13s: ours %7.1f ms | libwebp %7.1f ms | ratio %.2f%s\n", w,
                    h, fresh ? "fresh memory" : "warm buffers", ours, libwebp, ours / libwebp,
                    same ? "" : " (PIXELS DIFFER)");
    }
    WebPFree(theirs);
    return 0;
}
