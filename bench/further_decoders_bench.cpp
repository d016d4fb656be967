// Decoding large BMP, PNM, TGA and ICO files against ImageMagick's decode of the same files
// (`convert FILE rgb:/dev/null`, wall time of the whole command, file in the page cache). Ours is
// timed from reading the file to the decoded image, through format detection. The two sides
// alternate, seven runs each; the medians and their ratio are printed.
//   further_decoders_bench FILE...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "formats/formats.h"

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    constexpr int kRuns = 7;
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        const std::string command = "/usr/bin/convert-im6.q16 '" + path + "' rgb:/dev/null";
        std::vector<double> ours, magick;
        for (int run = 0; run < kRuns; ++run) {
            auto start = std::chrono::steady_clock::now();
            std::ifstream in(path, std::ios::binary | std::ios::ate);
            std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
            in.seekg(0);
            in.read(reinterpret_cast<char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
            const auto image = codec::decodeImage(bytes);
            ours.push_back(seconds(start));
            if (!image) {
                std::printf("%s: no image\n", path.c_str());
                return 1;
            }
            start = std::chrono::steady_clock::now();
            if (std::system(command.c_str()) != 0) return 1;
            magick.push_back(seconds(start));
        }
        std::printf("%s: ours %.3f s, ImageMagick %.3f s, ratio %.2f\n", path.c_str(), median(ours),
                    median(magick), median(ours) / median(magick));
    }
    return 0;
}
