// The cost of decoding one file through format detection: run it under `/usr/bin/time -v` for
// the peak memory; it prints the outcome and the process's CPU time. With --extensions it prints
// the file extensions of every format detection knows, for cost_files.sh.
//   decode_cost FILE
//   decode_cost --extensions
#include <ctime>

#include <cstdio>
#include <fstream>
#include <string_view>
#include <vector>

#include "formats/formats.h"
#include "kernel_level.h"
#include "util/image_exception.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--extensions") {
        for (const codec::ImageFormat& format : codec::imageFormats()) {
            std::printf("%.*s\n", static_cast<int>(format.extensions.size()),
                        format.extensions.data());
        }
        return 0;
    }
    bench::printKernelLevel();
    if (argc != 2) {
        std::fprintf(stderr, "usage: decode_cost FILE\n");
        return 2;
    }
    // The whole file in one read, into a buffer of its size.
    std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 2;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()))) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 2;
    }
    const std::clock_t start = std::clock();
    const char* outcome = "image";
    int frames = 0;
    try {
        const auto image = codec::decodeImage(bytes);
        if (image) {
            frames = image->numFrames();
        } else {
            outcome = "no image";
        }
    } catch (const codec::ImageException& e) {
        std::printf("ImageException: %s\n", e.what());
        outcome = "error";
    }
    const double cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    std::printf("%s: %s, %d frames, %.3f s CPU\n", argv[1], outcome, frames, cpu);
    return 0;
}
