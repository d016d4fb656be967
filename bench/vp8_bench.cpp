// Side by side in one run: decoding large lossy WebP photographs (gnome-backgrounds' 4096 x 4096
// wallpapers) to RGBA with WebPDecoder and with libwebp (WebPDecodeRGBA: fancy upsampling, one
// thread, its SIMD kernels), from the same bytes in memory. Both sides allocate their output
// anew on every run, through one memory policy (bench/memory_policy): fresh memory (every
// large block newly mapped, as a first decode in a process) and warm buffers (freed blocks
// kept and handed out again, as in a batch). The sides alternate; before any figure the two
// outputs are compared (within 1: libwebp's colour conversion rounds some samples the other
// way).
#include <webp/decode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "formats/webp_decoder.h"

#include "memory_policy.h"
#include "side_by_side.h"

namespace {

constexpr int kRuns = 9;
constexpr double kGoal = 1.2;

const char* const kFiles[] = {
    "/usr/share/backgrounds/gnome/pixels-l.webp",    // 8 MB, detailed
    "/usr/share/backgrounds/gnome/adwaita-l.webp",   // 4 MB
    "/usr/share/backgrounds/gnome/licorice-d.webp",  // 2 MB
};

// The largest difference of a sample, or -1 when the sizes differ.
int maxDifference(std::span<const uint8_t> ours, const uint8_t* theirs, size_t theirSize) {
    if (!theirs || ours.size() != theirSize) return -1;
    int diff = 0;
    for (size_t i = 0; i < ours.size(); ++i) diff = std::max(diff, std::abs(ours[i] - theirs[i]));
    return diff;
}

}  // namespace

int main() {
    const int runs = bench::runCount(kRuns);
    std::printf("lossy WebP to RGBA, one thread\n");
    bench::printLegend(runs);
    for (const bench::MemoryPolicy policy :
         {bench::MemoryPolicy::fresh, bench::MemoryPolicy::warm}) {
        bench::setMemoryPolicy(policy);
        for (const char* path : kFiles) {
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                std::printf("%s: not found (Debian package gnome-backgrounds)\n", path);
                continue;
            }
            const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in),
                                            std::istreambuf_iterator<char>()};
            std::optional<codec::Image> image;
            uint8_t* theirs = nullptr;
            int w = 0, h = 0;
            auto runOurs = [&] { image = codec::WebPDecoder().decode(file); };
            auto runLibwebp = [&] { theirs = WebPDecodeRGBA(file.data(), file.size(), &w, &h); };
            auto release = [&] {
                image.reset();
                WebPFree(theirs);
                theirs = nullptr;
            };
            runOurs();
            runLibwebp();
            const int diff =
                maxDifference(image ? image->toUint8List() : std::span<const uint8_t>(), theirs,
                              size_t{4} * w * h);
            if (diff < 0 || diff > 1) {
                std::printf("%s: OUTPUTS DIFFER (%s), no figures\n", path,
                            diff < 0 ? "size or failure" : "samples more than 1 apart");
                release();
                continue;
            }
            release();
            char label[160];
            std::snprintf(label, sizeof label, "%s %dx%d, %s memory", path, w, h,
                          bench::toString(policy));
            if (!bench::rowSelected(label)) continue;
            // Each run decodes into new memory and frees it again, both sides alike.
            bench::Timings ours, peer;
            bench::alternate(
                runs, [&] { codec::WebPDecoder().decode(file); },
                [&] {
                    int ww, hh;
                    WebPFree(WebPDecodeRGBA(file.data(), file.size(), &ww, &hh));
                },
                ours, peer);
            bench::printComparison(label, "libwebp", ours, peer, kGoal, true);
        }
    }
    return 0;
}
