// One file compressed to a target size in a process of its own, as compress_bench runs it beside
// the peers' whole processes. Usage: compress_once <photo> <target bytes> <longest side> <out dir>
// Prints "<output path> <output bytes> <quality> <milliseconds in compressSync>" on success.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "logic/compress/compressor_ops.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: compress_once <photo> <target bytes> <longest side> <out dir>\n");
        return 2;
    }
    const long long targetBytes = std::atoll(argv[2]);
    pelmora::CompressionSettings s;
    s.mode = pelmora::CompressionMode::targetSize;
    // Bytes are whole KB here, so the settings carry the exact target.
    s.unit = pelmora::SizeUnit::kb;
    s.targetValue = static_cast<int>(targetBytes / pelmora::unitBytes(pelmora::SizeUnit::kb));
    s.maxDimension = std::atoi(argv[3]);
    if (s.targetBytes() != targetBytes) {
        std::fprintf(stderr, "the target must be a whole number of KB (1024 bytes)\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto o = pelmora::CompressorOps::compressSync(argv[1], s, argv[4]);
    const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
    if (!o.ok()) {
        std::fprintf(stderr, "failed: %s\n", o.error->c_str());
        return 1;
    }
    std::printf("%s %lld %d %.2f\n", o.outputPath->c_str(), static_cast<long long>(o.outputBytes),
                o.qualityUsed, ms.count());
    return 0;
}
