// Side by side in one run: decoding 5120 x 2880 half-float RGBA OpenEXR files (PIZ and ZIP)
// with ExrDecoder and with the OpenEXR library (Debian libopenexr-dev, linked into the
// benchmark only; its global thread pool set to no threads, as ours has none). Both read from
// the same bytes in memory and write every sample into newly allocated memory. The files are
// made once with oiiotool from a wallpaper of plasma-workspace-wallpapers, unless given as
// arguments. Two memory policies: warm (the heap keeps freed memory, so runs after the first do
// not pay for page faults) and fresh (large blocks come from the system each time). The two
// sides run in turn; the median of the runs and the ratio are printed, the samples compared
// once.
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputFile.h>
#include <ImfThreading.h>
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

#include "formats/exr_decoder.h"

#include "bench_timing.h"

namespace {

constexpr int kRuns = 7;
constexpr const char* kSource = "/usr/share/wallpapers/Patak/contents/images/5120x2880.png";

using bench::median;
using bench::timeMs;

class MemoryStream : public Imf::IStream {
  public:
    explicit MemoryStream(const std::vector<uint8_t>& bytes)
        : Imf::IStream("memory"), bytes_(bytes) {}
    bool read(char c[], int n) override {
        if (at_ + static_cast<uint64_t>(n) > bytes_.size()) {
            throw std::runtime_error("read past the end");
        }
        std::memcpy(c, bytes_.data() + at_, static_cast<size_t>(n));
        at_ += static_cast<uint64_t>(n);
        return at_ < bytes_.size();
    }
    uint64_t tellg() override { return at_; }
    void seekg(uint64_t pos) override { at_ = pos; }

  private:
    const std::vector<uint8_t>& bytes_;
    uint64_t at_ = 0;
};

// The library's decode of R, G, B, A into one interleaved buffer of halves.
void libraryDecode(const std::vector<uint8_t>& bytes, std::vector<uint16_t>& pixels) {
    MemoryStream stream(bytes);
    Imf::InputFile file(stream);
    const Imath::Box2i dw = file.header().dataWindow();
    const size_t width = static_cast<size_t>(dw.max.x - dw.min.x + 1);
    const size_t height = static_cast<size_t>(dw.max.y - dw.min.y + 1);
    pixels = std::vector<uint16_t>(width * height * 4);
    char* base = reinterpret_cast<char*>(pixels.data()) -
                 (static_cast<ptrdiff_t>(dw.min.x) +
                  static_cast<ptrdiff_t>(dw.min.y) * static_cast<ptrdiff_t>(width)) *
                     8;
    Imf::FrameBuffer fb;
    const char* names[] = {"R", "G", "B", "A"};
    for (int c = 0; c < 4; ++c) {
        fb.insert(names[c], Imf::Slice(Imf::HALF, base + 2 * c, 8, 8 * width));
    }
    file.setFrameBuffer(fb);
    file.readPixels(dw.min.y, dw.max.y);
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void compare(const std::string& path, const char* policy) {
    const std::vector<uint8_t> bytes = readFile(path);
    if (bytes.empty()) {
        std::printf("%s: not found\n", path.c_str());
        return;
    }
    std::optional<codec::Image> image;
    std::vector<uint16_t> pixels;
    auto runOurs = [&] {
        image.reset();
        image = codec::ExrDecoder().decode(bytes);
    };
    auto runLibrary = [&] {
        pixels.clear();
        pixels.shrink_to_fit();
        libraryDecode(bytes, pixels);
    };
    runOurs();
    runLibrary();
    std::vector<double> oursTimes, libraryTimes;
    for (int i = 0; i < kRuns; ++i) {
        oursTimes.push_back(timeMs(runOurs));
        libraryTimes.push_back(timeMs(runLibrary));
    }
    const double ours = median(oursTimes);
    const double library = median(libraryTimes);
    const bool same =
        image && image->numChannels() == 4 && image->toUint8List().size() == pixels.size() * 2 &&
        std::memcmp(image->toUint8List().data(), pixels.data(), pixels.size() * 2) == 0;
    std::printf("%-28s %-6s %dx%d: ours %7.1f ms | OpenEXR %7.1f ms | ratio %.2f%s\n",
                path.substr(path.find_last_of('/') + 1).c_str(), policy, image ? image->width() : 0,
                image ? image->height() : 0, ours, library, ours / library,
                same ? "" : " (SAMPLES DIFFER)");
}

}  // namespace

int main(int argc, char** argv) {
    Imf::setGlobalThreadCount(0);
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
    if (files.empty()) {
        for (const char* comp : {"piz", "zip"}) {
            const std::string out = std::string("/tmp/exr_bench_") + comp + ".exr";
            const std::string make = std::string("oiiotool ") + kSource +
                                     " --ch R,G,B,A -d half --compression " + comp + " -o " + out +
                                     " >/dev/null 2>&1";
            if (std::ifstream(out).good() || std::system(make.c_str()) == 0) {
                files.push_back(out);
            } else {
                std::printf("cannot make %s (needs oiiotool and %s)\n", out.c_str(), kSource);
            }
        }
    }
    std::printf("ratio = our time / OpenEXR time (below 1: ours is faster); median of %d runs\n",
                kRuns);
    // Warm: large blocks from the heap, and the heap never given back.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
    for (const std::string& f : files) compare(f, "warm");
    // Fresh: every large block mapped anew and returned when freed.
    mallopt(M_MMAP_MAX, 65536);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    malloc_trim(0);
    for (const std::string& f : files) compare(f, "fresh");
    return 0;
}
