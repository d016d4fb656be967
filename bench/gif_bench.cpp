// Side by side in one run: decoding a large animated GIF (made by ImageMagick and gifsicle from
// Debian's wallpaper photos, plasma-workspace-wallpapers, into a new temporary folder) with
// GifDecoder and with giflib (DGifSlurp from memory). Like for like, both decode every frame as
// stored; a further row gives our whole decode with its composed canvases. Both rows run under
// the two memory policies of memory_policy.h (warm, then fresh), which apply to both sides
// alike; the sides alternate, and the indices of every frame are compared once.
//   gif_bench [FILE]   (BENCH_RUNS=n sets the runs, BENCH_ROWS=text picks rows)
#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "formats/gif_decoder.h"
#include "kernel_level.h"

#include "memory_policy.h"
#include "side_by_side.h"

namespace {

constexpr int kRuns = 7;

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
    if (!decoder.startDecode(bytes)) return 0;
    const codec::GifInfo* info = &*decoder.info;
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

void runRows(const std::vector<uint8_t>& bytes, bench::MemoryPolicy policy, bool same) {
    const std::string memory = bench::toString(policy);
    auto giflib = [&] { giflibDecode(bytes, nullptr); };
    if (bench::rowSelected("frames as stored, " + memory)) {
        bench::Timings ours, peer;
        bench::alternate(
            bench::runCount(kRuns), [&] { oursFrames(bytes, nullptr); }, giflib, ours, peer);
        bench::printComparison("frames as stored, " + memory, "giflib", ours, peer, bench::kNoGoal,
                               same);
    }
    if (bench::rowSelected("whole decode with canvases, " + memory)) {
        bench::Timings ours, peer;
        bench::alternate(
            bench::runCount(kRuns), [&] { codec::GifDecoder().decode(bytes); }, giflib, ours, peer);
        bench::printComparison(
            "whole decode with canvases (ours) against frames as stored "
            "(giflib), " +
                memory,
            "giflib", ours, peer, bench::kNoGoal, true);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::printKernelLevel();
    std::string path;
    std::string folder;
    if (argc > 1) {
        path = argv[1];
    } else {
        char name[] = "/tmp/gif_bench_XXXXXX";
        if (mkdtemp(name) == nullptr) return 1;
        folder = name;
        path = folder + "/frames.gif";
        if (!makeFile(path)) {
            std::printf("%s: cannot be made (ImageMagick, gifsicle, plasma-workspace-wallpapers)\n",
                        path.c_str());
            std::filesystem::remove_all(folder);
            return 1;
        }
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    if (!folder.empty()) std::filesystem::remove_all(folder);
    std::vector<uint8_t> ourIndices, theirIndices;
    const int frames = oursFrames(bytes, &ourIndices);
    giflibDecode(bytes, &theirIndices);
    std::printf("%s: %zu bytes, %d frames\n", path.c_str(), bytes.size(), frames);
    bench::printLegend(bench::runCount(kRuns));
    for (const bench::MemoryPolicy policy :
         {bench::MemoryPolicy::warm, bench::MemoryPolicy::fresh}) {
        bench::setMemoryPolicy(policy);
        runRows(bytes, policy, ourIndices == theirIndices);
    }
    return 0;
}
