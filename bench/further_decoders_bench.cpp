// Side by side in one run: decoding BMP, PNM, TGA and ICO files with this codec (decodeImage,
// through format detection) and with ImageMagick in the same process (Magick++ from Debian's
// libmagick++-dev, one thread: ours has none), both from the same bytes in memory into 8-bit
// samples in new memory (ImageMagick's pixels exported with as many channels as our image
// has). Every file runs under both memory policies of memory_policy.h (warm, then fresh), which
// apply to both sides alike; the sides alternate, and the pixels are compared once.
//   further_decoders_bench FILE...   (BENCH_RUNS=n sets the runs)
#include <Magick++.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "kernel_level.h"
#include "memory_policy.h"
#include "side_by_side.h"

namespace {

constexpr int kRuns = 7;

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

const char* channelMap(int channels) {
    switch (channels) {
        case 1:
            return "R";
        case 2:
            return "RA";
        case 4:
            return "RGBA";
        default:
            return "RGB";
    }
}

struct Pixels {
    std::unique_ptr<uint8_t[]> bytes;
    size_t width = 0;
    size_t height = 0;
};

// ImageMagick tells TGA and ICO from a blob only by the format it is given: the file's
// extension.
void magickDecode(const std::vector<uint8_t>& bytes, const std::string& format, int channels,
                  Pixels& out) {
    const Magick::Blob blob(bytes.data(), bytes.size());
    Magick::Image image;
    image.magick(format);
    image.read(blob);
    out.width = image.columns();
    out.height = image.rows();
    out.bytes.reset(new uint8_t[out.width * out.height * static_cast<size_t>(channels)]);
    image.write(0, 0, out.width, out.height, channelMap(channels), Magick::CharPixel,
                out.bytes.get());
}

// Our pixels as 8-bit samples in the map's order, against ImageMagick's. ImageMagick 6.9 reads
// a TGA file's rows as if stored top down whatever its descriptor says, so for a TGA file stored
// bottom up (descriptor bit 5 clear) its rows are compared turned over.
bool samePixels(const codec::Image& image, const Pixels& peer, bool peerRowsTurned) {
    if (image.width() != static_cast<int>(peer.width) ||
        image.height() != static_cast<int>(peer.height)) {
        return false;
    }
    const int channels = image.numChannels();
    const size_t rowBytes = peer.width * static_cast<size_t>(channels);
    for (int y = 0; y < image.height(); ++y) {
        const size_t peerRow = peerRowsTurned ? peer.height - 1 - static_cast<size_t>(y) : y;
        const uint8_t* theirs = peer.bytes.get() + peerRow * rowBytes;
        for (int x = 0; x < image.width(); ++x) {
            const codec::Pixel p = image.getPixel(x, y);
            const double samples[4] = {p.r(), p.g(), p.b(), p.a()};
            const int order[4][4] = {{0}, {0, 3}, {0, 1, 2}, {0, 1, 2, 3}};
            for (int c = 0; c < channels; ++c) {
                if (static_cast<int>(samples[order[channels - 1][c]]) != *theirs++) return false;
            }
        }
    }
    return true;
}

bool tgaBottomUp(const std::string& format, const std::vector<uint8_t>& bytes) {
    return format == "TGA" && bytes.size() > 17 && (bytes[17] & 0x20) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    bench::printKernelLevel();
    Magick::InitializeMagick(argv[0]);
    Magick::ResourceLimits::thread(1);
    bench::printLegend(bench::runCount(kRuns));
    for (const bench::MemoryPolicy policy :
         {bench::MemoryPolicy::warm, bench::MemoryPolicy::fresh}) {
        bench::setMemoryPolicy(policy);
        for (int i = 1; i < argc; ++i) {
            const std::string path = argv[i];
            const std::vector<uint8_t> bytes = readFile(path);
            std::optional<codec::Image> image = codec::decodeImage(bytes);
            if (!image || image->bitsPerChannel() > 8 || image->numChannels() > 4) {
                std::printf("%s: no 8-bit image of ours to compare\n", path.c_str());
                continue;
            }
            const int channels = image->numChannels();
            std::string format = path.substr(path.find_last_of('.') + 1);
            for (char& c : format)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            Pixels pixels;
            bench::Timings ours, magick;
            try {
                bench::alternate(
                    bench::runCount(kRuns),
                    [&] {
                        image.reset();
                        image = codec::decodeImage(bytes);
                    },
                    [&] {
                        pixels = {};
                        magickDecode(bytes, format, channels, pixels);
                    },
                    ours, magick);
            } catch (const std::exception& e) {
                std::printf("%s: %s\n", path.c_str(), e.what());
                continue;
            }
            bench::printComparison(path + ", " + bench::toString(policy), "ImageMagick", ours,
                                   magick, bench::kNoGoal,
                                   image && samePixels(*image, pixels, tgaBottomUp(format, bytes)));
        }
    }
    return 0;
}
