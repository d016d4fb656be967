// Side by side in one run: decoding large lossy WebP photographs (gnome-backgrounds' 4096 x 4096
// wallpapers) to RGBA with WebPDecoder and with libwebp (WebPDecodeRGBA: fancy upsampling, one
// thread, its SIMD kernels), from the same bytes in memory. Both sides allocate their output
// anew on every run, through one memory policy (bench/memory_policy): fresh memory (every
// large block newly mapped, as a first decode in a process) and warm buffers (freed blocks
// kept and handed out again, as in a batch). The sides alternate; before any figure the two
// outputs are compared (within 1: libwebp's colour conversion rounds some samples the other
// way).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "kernel_level.h"
#include "webp_rows.h"

namespace {

constexpr int kRuns = 9;
constexpr double kGoal = 1.2;

const char* const kFiles[] = {
    "/usr/share/backgrounds/gnome/pixels-l.webp",    // 8 MB, detailed
    "/usr/share/backgrounds/gnome/adwaita-l.webp",   // 4 MB
    "/usr/share/backgrounds/gnome/licorice-d.webp",  // 2 MB
};

}  // namespace

int main() {
    bench::printKernelLevel();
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
            bench::webpRow(path, file, 1, runs, kGoal, policy);
        }
    }
    return 0;
}
