// End-to-end compression of a large photo to a 300 KB target, ours against ImageMagick's
// jpeg:extent search, in one run. Usage: compress_bench [photo.jpg] [runs]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "logic/compress/compressor_ops.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long peakKb(int who) {
    rusage u{};
    getrusage(who, &u);
    return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string photo =
        argc > 1 ? argv[1] : "/usr/share/wallpapers/SafeLanding/contents/images/5120x2880.jpg";
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    if (!fs::exists(photo)) {
        std::fprintf(stderr, "no photo at %s (Debian plasma-workspace-wallpapers)\n",
                     photo.c_str());
        return 1;
    }
    const fs::path out = fs::temp_directory_path() / ("compress-bench-" + std::to_string(getpid()));
    fs::create_directories(out);

    for (int maxDim : {0, 2048}) {
        pelmora::CompressionSettings s;
        s.mode = pelmora::CompressionMode::targetSize;
        s.targetValue = 300;
        s.maxDimension = maxDim;
        double ours = 1e9;
        int64_t bytes = 0;
        int quality = 0;
        for (int i = 0; i < runs; ++i) {
            const auto start = Clock::now();
            const auto o = pelmora::CompressorOps::compressSync(photo, s, out.string());
            ours = std::min(ours, secondsSince(start));
            if (!o.ok()) {
                std::fprintf(stderr, "failed: %s\n", o.error->c_str());
                return 1;
            }
            bytes = o.outputBytes;
            quality = o.qualityUsed;
            fs::remove(*o.outputPath);
        }
        const std::string resize =
            maxDim > 0 ? " -resize " + std::to_string(maxDim) + "x" + std::to_string(maxDim) + "\\>"
                       : "";
        // /usr/bin/time reports convert's own peak: a child forked straight from this process
        // would count the pages it inherited before exec.
        const std::string peakFile = (out / "magick-peak.txt").string();
        const std::string cmd = "/usr/bin/time -f %M -o '" + peakFile + "' convert '" + photo +
                                "'" + resize + " -define jpeg:extent=300KB '" +
                                (out / "magick.jpg").string() + "'";
        double magick = 1e9;
        for (int i = 0; i < runs; ++i) {
            const auto start = Clock::now();
            if (std::system(cmd.c_str()) != 0) {
                std::fprintf(stderr, "convert failed\n");
                return 1;
            }
            magick = std::min(magick, secondsSince(start));
        }
        const auto magickBytes = fs::file_size(out / "magick.jpg");
        long magickPeakKb = 0;
        if (FILE* f = std::fopen(peakFile.c_str(), "r")) {
            if (std::fscanf(f, "%ld", &magickPeakKb) != 1) magickPeakKb = 0;
            std::fclose(f);
        }
        std::printf(
            "longest side %4d: ours %.3f s (%lld bytes, q%d), ImageMagick %.3f s (%llu bytes): "
            "ImageMagick / ours = %.2f; ImageMagick peak %ld MB\n",
            maxDim, ours, static_cast<long long>(bytes), quality, magick,
            static_cast<unsigned long long>(magickBytes), magick / ours, magickPeakKb / 1024);
    }
    std::printf("peak memory of this process over all runs: %ld MB\n", peakKb(RUSAGE_SELF) / 1024);
    fs::remove_all(out);
    return 0;
}
