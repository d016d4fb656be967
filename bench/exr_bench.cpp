// Side by side in one run: decoding 5120 x 2880 half-float RGBA OpenEXR files (PIZ and ZIP)
// with ExrDecoder and with the OpenEXR library (Debian libopenexr-dev, linked into the
// benchmark only; its global thread pool set to no threads, as ours has none). Both read from
// the same bytes in memory and write every sample into newly allocated memory. The files are
// made with oiiotool from a wallpaper of plasma-workspace-wallpapers into a new temporary
// folder, unless given as arguments. Every file runs under both memory policies of
// memory_policy.h (warm, then fresh), which apply to both sides alike; the sides alternate,
// and the samples are compared once.
//   exr_bench [FILE.exr ...]   (BENCH_RUNS=n sets the runs, BENCH_ROWS=text picks rows)
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputFile.h>
#include <ImfThreading.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/exr_decoder.h"
#include "kernel_level.h"

#include "memory_policy.h"
#include "side_by_side.h"

namespace {

constexpr int kRuns = 7;
constexpr double kPizGoal = 1.2;
constexpr const char* kSource = "/usr/share/wallpapers/Patak/contents/images/5120x2880.png";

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
struct Samples {
    std::unique_ptr<uint16_t[]> values;
    size_t count = 0;
};

void libraryDecode(const std::vector<uint8_t>& bytes, Samples& pixels) {
    MemoryStream stream(bytes);
    Imf::InputFile file(stream);
    const Imath::Box2i dw = file.header().dataWindow();
    const size_t width = static_cast<size_t>(dw.max.x - dw.min.x + 1);
    const size_t height = static_cast<size_t>(dw.max.y - dw.min.y + 1);
    pixels.count = width * height * 4;
    pixels.values.reset(new uint16_t[pixels.count]);
    char* base = reinterpret_cast<char*>(pixels.values.get()) -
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

void compare(const std::string& path, bench::MemoryPolicy policy) {
    const std::vector<uint8_t> bytes = readFile(path);
    if (bytes.empty()) {
        std::printf("%s: not found\n", path.c_str());
        return;
    }
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const std::string label = name + ", " + bench::toString(policy);
    if (!bench::rowSelected(label)) return;
    std::optional<codec::Image> image;
    Samples pixels;
    bench::Timings ours, library;
    bench::alternate(
        bench::runCount(kRuns),
        [&] {
            image.reset();
            image = codec::ExrDecoder().decode(bytes);
        },
        [&] {
            pixels = {};
            libraryDecode(bytes, pixels);
        },
        ours, library);
    const bool same =
        image && image->numChannels() == 4 && image->toUint8List().size() == pixels.count * 2 &&
        std::memcmp(image->toUint8List().data(), pixels.values.get(), pixels.count * 2) == 0;
    char size[64];
    std::snprintf(size, sizeof size, " %dx%d", image ? image->width() : 0,
                  image ? image->height() : 0);
    // The goal is set for PIZ; ZIP has none.
    const bool piz = name.find("piz") != std::string::npos;
    bench::printComparison(label + size, "OpenEXR", ours, library, piz ? kPizGoal : bench::kNoGoal,
                           same);
}

}  // namespace

int main(int argc, char** argv) {
    bench::printKernelLevel();
    Imf::setGlobalThreadCount(0);
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
    std::string folder;
    if (files.empty()) {
        char name[] = "/tmp/exr_bench_XXXXXX";
        if (mkdtemp(name) == nullptr) return 1;
        folder = name;
        for (const char* comp : {"piz", "zip"}) {
            const std::string out = folder + "/" + comp + ".exr";
            const std::string make = std::string("oiiotool ") + kSource +
                                     " --ch R,G,B,A -d half --compression " + comp + " -o " + out +
                                     " >/dev/null 2>&1";
            if (std::system(make.c_str()) == 0) {
                files.push_back(out);
            } else {
                std::printf("cannot make %s (needs oiiotool and %s)\n", out.c_str(), kSource);
            }
        }
    }
    bench::printLegend(bench::runCount(kRuns));
    for (const bench::MemoryPolicy policy :
         {bench::MemoryPolicy::warm, bench::MemoryPolicy::fresh}) {
        bench::setMemoryPolicy(policy);
        for (const std::string& f : files) compare(f, policy);
    }
    if (!folder.empty()) std::filesystem::remove_all(folder);
    return 0;
}
