// Side by side in one run: decoding a large animated GIF (made once by ImageMagick and gifsicle
// from Debian's wallpaper photos, plasma-workspace-wallpapers) with GifDecoder and with giflib
// (DGifSlurp from memory). Like for like, both decode every frame as stored; a further row
// gives our whole decode with its composed canvases. The sides run in turn; the median of
// several runs and the ratio are printed, first with fresh memory for every run (large blocks
// mapped and returned), then with a warm heap that keeps freed memory. The indices of every
// frame are compared once.
//   gif_bench [FILE]   (default: /tmp/pelmora-gif-bench.gif, made when missing)
#include <gif_lib.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "formats/gif_decoder.h"

#include "bench_timing.h"

namespace {

constexpr int kRuns = 7;
constexpr const char* kDefaultFile = "/tmp/pelmora-gif-bench.gif";

using bench::median;
using bench::timeMs;

bool makeFile(const std::string& path) {
    const char* photos[] = {"Autumn",      "BytheWater",  "ColdRipple",
                            "DarkestHour", "EveningGlow", "FallenLeaf"};
    std::string frames;
    for (const char* name : photos) {
        const std::string src =
            std::string("/usr/share/wallpapers/") + name + "/contents/images/1920x1080.jpg";
        const std::string out = path + "." + name + ".gif";
        if (std::system(
                ("convert '" + src + "' -resize 1920x1080! -colors 256 '" + out + "' 2>/dev/null")
                    .c_str()) != 0) {
            return false;
        }
        frames += " '" + out + "'";
    }
    const bool ok =
        std::system(("gifsicle --delay 50 --loopcount=0" + frames + " > '" + path + "'").c_str()) ==
        0;
    std::system(("rm -f" + frames).c_str());
    return ok;
}

struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

int readFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(count), reader->bytes->size() - reader->at);
    std::memcpy(out, reader->bytes->data() + reader->at, n);
    reader->at += n;
    return static_cast<int>(n);
}

// giflib's decode of every frame's indices; the indices are appended to `indices` when given.
bool giflibDecode(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* indices) {
    MemoryReader reader{&bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, readFromMemory, &error);
    if (!gif) return false;
    const bool ok = DGifSlurp(gif) == GIF_OK;
    if (ok && indices) {
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            const size_t n = static_cast<size_t>(image.ImageDesc.Width) * image.ImageDesc.Height;
            indices->insert(indices->end(), image.RasterBits, image.RasterBits + n);
        }
    }
    DGifCloseFile(gif, &error);
    return ok;
}

// Our decode of every frame as stored.
int oursFrames(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* indices) {
    codec::GifDecoder decoder;
    const codec::GifInfo* info = decoder.startDecode(bytes);
    if (!info) return 0;
    const int count = static_cast<int>(info->frames.size());
    for (int i = 0; i < count; ++i) {
        const std::optional<codec::Image> frame = decoder.decodeFrame(i);
        if (!frame) return 0;
        if (indices) {
            for (int y = 0; y < frame->height(); ++y) {
                const uint8_t* row = frame->data()->row(y);
                indices->insert(indices->end(), row, row + frame->width());
            }
        }
    }
    return count;
}

void runRows(const std::vector<uint8_t>& bytes, const char* memory) {
    auto ours = [&] { oursFrames(bytes, nullptr); };
    auto giflib = [&] { giflibDecode(bytes, nullptr); };
    auto oursComposed = [&] { codec::GifDecoder().decode(bytes); };
    ours();
    giflib();
    std::vector<double> a, b, c;
    for (int i = 0; i < kRuns; ++i) {
        a.push_back(timeMs(ours));
        b.push_back(timeMs(giflib));
        c.push_back(timeMs(oursComposed));
    }
    std::printf("%-14s frames as stored: ours %7.1f ms | giflib %7.1f ms | ratio %.2f\n", memory,
                median(a), median(b), median(a) / median(b));
    std::printf("%-14s whole decode with canvases: ours %7.1f ms (ratio to giflib %.2f)\n", memory,
                median(c), median(c) / median(b));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : kDefaultFile;
    if (!std::ifstream(path) && (argc > 1 || !makeFile(path))) {
        std::printf("%s: cannot be made (ImageMagick, gifsicle, plasma-workspace-wallpapers)\n",
                    path.c_str());
        return 1;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    std::vector<uint8_t> ourIndices, theirIndices;
    const int frames = oursFrames(bytes, &ourIndices);
    giflibDecode(bytes, &theirIndices);
    std::printf("%s: %zu bytes, %d frames; ratio = our time / giflib time, median of %d runs%s\n",
                path.c_str(), bytes.size(), frames, kRuns,
                ourIndices == theirIndices ? "" : " (INDICES DIFFER)");
    runRows(bytes, "fresh memory");
    // Large blocks from the heap, and the heap never given back.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
    runRows(bytes, "warm heap");
    return 0;
}
