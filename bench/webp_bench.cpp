// Side by side in one run: decoding large lossless WebP files with WebPDecoder and with libwebp
// (WebPDecodeRGBA), both from the same bytes in memory into RGBA, one thread. The files are
// made afresh on every run with cwebp -lossless, in a private temporary folder removed at the
// end: a photograph (plasma-workspace-wallpapers' Autumn) and a drawing (gnome-backgrounds'
// truchet, by way of dwebp). Both sides allocate their output anew on every run, through one
// memory policy (bench/memory_policy): fresh memory and warm buffers. The sides alternate; the
// two outputs must agree exactly before any figure is printed.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kernel_level.h"
#include "webp_rows.h"

namespace {

constexpr int kRuns = 9;
constexpr double kGoal = 1.2;

struct Input {
    const char* label;
    const char* source;
    // Shell commands that turn `source` into the file at `out` (the folder is `dir`).
    std::string (*make)(const std::string& source, const std::string& dir, const std::string& out);
};

const Input kInputs[] = {
    {"photograph", "/usr/share/wallpapers/Autumn/contents/images/2560x1600.jpg",
     [](const std::string& source, const std::string&, const std::string& out) {
         return "cwebp -quiet -lossless " + source + " -o " + out;
     }},
    {"drawing", "/usr/share/backgrounds/gnome/truchet-l.webp",
     [](const std::string& source, const std::string& dir, const std::string& out) {
         const std::string pam = dir + "/truchet.pam";
         return "dwebp -quiet -pam " + source + " -o " + pam + " && cwebp -quiet -lossless " +
                "-resize 2048 2048 " + pam + " -o " + out;
     }},
};

}  // namespace

int main() {
    bench::printKernelLevel();
    char dirTemplate[] = "/tmp/pm-webp-bench-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        std::printf("cannot make a temporary folder\n");
        return 0;
    }
    const std::string dir = dirTemplate;
    std::vector<std::pair<const Input*, std::vector<uint8_t>>> files;
    for (const Input& input : kInputs) {
        const std::string out = dir + "/" + input.label + ".webp";
        const std::string cmd = input.make(input.source, dir, out);
        if (!std::filesystem::exists(input.source) || std::system(cmd.c_str()) != 0) {
            std::printf("%s: cannot make it from %s (needs cwebp, dwebp and the wallpapers)\n",
                        input.label, input.source);
            continue;
        }
        std::ifstream in(out, std::ios::binary);
        files.emplace_back(&input, std::vector<uint8_t>{std::istreambuf_iterator<char>(in),
                                                        std::istreambuf_iterator<char>()});
    }
    std::filesystem::remove_all(dir);

    const int runs = bench::runCount(kRuns);
    std::printf("lossless WebP to RGBA, one thread\n");
    bench::printLegend(runs);
    for (const bench::MemoryPolicy policy :
         {bench::MemoryPolicy::fresh, bench::MemoryPolicy::warm}) {
        bench::setMemoryPolicy(policy);
        for (const auto& [input, bytes] : files) {
            bench::webpRow(std::string("lossless ") + input->label, bytes, 0, runs, kGoal, policy);
        }
    }
    return 0;
}
