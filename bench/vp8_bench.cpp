// Side by side in one run: decoding large lossy WebP photographs (gnome-backgrounds' 4096 x 4096
// wallpapers) to RGBA with our VP8 decoder and with libwebp (WebPDecodeRGBA*, fancy
// upsampling, one thread, its SIMD kernels), from the same bytes in memory. Two memory
// policies, each on both sides: fresh memory (every decode gets newly mapped pages, as a
// first call in a process does) and warm buffers (libwebp decodes into one buffer it has
// already filled; our decodes reuse heap memory that earlier decodes touched). The sides
// alternate; each figure is the median of kRuns runs. Prints the ratio ours / libwebp (goal:
// at most 2) and whether the pixels agree within 1.
#include <malloc.h>
#include <webp/decode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "formats/guard_decode.h"
#include "formats/webp/vp8.h"

#include "bench_timing.h"

namespace {

constexpr int kRuns = 9;

const char* const kFiles[] = {
    "/usr/share/backgrounds/gnome/pixels-l.webp",    // 8 MB, detailed
    "/usr/share/backgrounds/gnome/adwaita-l.webp",   // 4 MB
    "/usr/share/backgrounds/gnome/licorice-d.webp",  // 2 MB
};

using bench::median;
using bench::timeMs;

// The payload of the file's "VP8 " chunk (the files are simple lossy WebP).
std::vector<uint8_t> vp8Payload(const std::vector<uint8_t>& file) {
    if (file.size() < 20 || std::string(file.begin() + 12, file.begin() + 16) != "VP8 ") return {};
    const size_t n = file[16] | (file[17] << 8) | (file[18] << 16) | (size_t{file[19]} << 24);
    if (20 + n > file.size()) return {};
    return {file.begin() + 20, file.begin() + 20 + static_cast<ptrdiff_t>(n)};
}

std::optional<codec::Image> decodeOurs(const std::vector<uint8_t>& payload) {
    return codec::guardDecode([&] {
        codec::WebPInfo info;
        codec::VP8 vp8(codec::InputBuffer(payload), info);
        return vp8.decode();
    });
}

struct Row {
    double ours;
    double libwebp;
};

}  // namespace

int main() {
    std::printf(
        "ratio = our time / libwebp time (goal: at most 2); median of %d alternating runs\n",
        kRuns);
    struct Loaded {
        const char* path = nullptr;
        std::vector<uint8_t> file;
        std::vector<uint8_t> payload;
        int width = 0;
        int height = 0;
    };
    std::vector<Loaded> files;
    for (const char* path : kFiles) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::printf("%s: not found (Debian package gnome-backgrounds)\n", path);
            continue;
        }
        Loaded l;
        l.path = path;
        l.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        l.payload = vp8Payload(l.file);
        if (l.payload.empty() || !WebPGetInfo(l.file.data(), l.file.size(), &l.width, &l.height)) {
            std::printf("%s: not a simple lossy WebP file\n", path);
            continue;
        }
        files.push_back(std::move(l));
    }

    // Fresh memory: the default allocator maps every large block anew and returns it on free.
    std::vector<Row> fresh;
    for (const Loaded& l : files) {
        std::vector<double> ours, theirs;
        for (int i = 0; i < kRuns; ++i) {
            ours.push_back(timeMs([&] { decodeOurs(l.payload); }));
            theirs.push_back(timeMs([&] {
                int w, h;
                uint8_t* out = WebPDecodeRGBA(l.file.data(), l.file.size(), &w, &h);
                WebPFree(out);
            }));
        }
        fresh.push_back({median(ours), median(theirs)});
    }

    // Warm buffers: large blocks from the heap, which keeps them.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
    for (size_t f = 0; f < files.size(); ++f) {
        const Loaded& l = files[f];
        const size_t stride = 4 * static_cast<size_t>(l.width);
        std::vector<uint8_t> buffer(stride * l.height, 1);
        std::optional<codec::Image> image;
        auto runOurs = [&] {
            image.reset();
            image = decodeOurs(l.payload);
        };
        auto runLibwebp = [&] {
            WebPDecodeRGBAInto(l.file.data(), l.file.size(), buffer.data(), buffer.size(),
                               static_cast<int>(stride));
        };
        runOurs();
        runLibwebp();
        std::vector<double> ours, theirs;
        for (int i = 0; i < kRuns; ++i) {
            ours.push_back(timeMs(runOurs));
            theirs.push_back(timeMs(runLibwebp));
        }
        int maxDiff = 0;
        if (image) {
            const std::span<const uint8_t> px = image->toUint8List();
            for (size_t i = 0; i < px.size() && i < buffer.size(); ++i) {
                maxDiff = std::max(maxDiff, std::abs(int{px[i]} - int{buffer[i]}));
            }
        }
        const double warmOurs = median(ours), warmTheirs = median(theirs);
        std::printf("%s %dx%d (%s)\n", l.path, l.width, l.height,
                    !image         ? "OUR DECODE FAILED"
                    : maxDiff <= 1 ? "pixels within 1"
                                   : "PIXELS DIFFER");
        std::printf("  fresh memory: ours %7.1f ms | libwebp %7.1f ms | ratio %.2f%s\n",
                    fresh[f].ours, fresh[f].libwebp, fresh[f].ours / fresh[f].libwebp,
                    fresh[f].ours / fresh[f].libwebp > 2 ? " (goal missed)" : "");
        std::printf("  warm buffers: ours %7.1f ms | libwebp %7.1f ms | ratio %.2f%s\n", warmOurs,
                    warmTheirs, warmOurs / warmTheirs,
                    warmOurs / warmTheirs > 2 ? " (goal missed)" : "");
    }
    return 0;
}
