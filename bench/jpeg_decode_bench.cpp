// Side by side in one run: decoding the same JPEG files with this codec (decodeImage, one
// thread) and with libjpeg-turbo (islow DCT, no fancy upsampling: the closest settings to ours;
// RGB output into a new buffer, as our decoder returns a new image). The sides alternate; each
// figure is the median of kRuns runs after one untimed run of each. Every file is timed under
// both memory policies of memory_policy.h (fresh and warm), which apply to both sides alike.
// Prints the median times, their ratio, and under the fresh policy the peak resident memory
// that each decode adds, beside the decoded image's size.
//
//   jpeg_decode_bench [file.jpg ...]
// Without arguments it decodes a 5120 x 2880 (14.7 MP) baseline 4:2:0 photo of Debian's
// plasma-workspace-wallpapers, the same photo encoded here by libjpeg-turbo as baseline 4:2:2
// and progressive 4:2:0 (quality 80), and a progressive 4:4:4 photo of the same package.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "bench_timing.h"
#include "formats/formats.h"
#include "memory_policy.h"

namespace {

constexpr int kRuns = 9;
const char* kPhoto = "/usr/share/wallpapers/SafeLanding/contents/images/5120x2880.jpg";
const char* kProgressivePhoto = "/usr/share/wallpapers/Volna/contents/images/5120x2880.jpg";

struct Input {
    std::string label;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> readFile(const char* path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

long statusKb(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(f, line)) {
        if (line.compare(0, n, key) == 0) return std::stol(line.substr(n + 1));
    }
    return -1;
}

// Resets the resident high-water mark; false where the kernel does not allow it.
bool resetPeak() {
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
    f.flush();
    return static_cast<bool>(f);
}

struct Rgb {
    int width = 0;
    int height = 0;
    std::unique_ptr<uint8_t[]> pixels;
};

Rgb decodeTurbo(const std::vector<uint8_t>& bytes) {
    Rgb d;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    d.width = static_cast<int>(cinfo.output_width);
    d.height = static_cast<int>(cinfo.output_height);
    const size_t stride = static_cast<size_t>(d.width) * 3;
    d.pixels.reset(new uint8_t[stride * static_cast<size_t>(d.height)]);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = d.pixels.get() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return d;
}

// The picture encoded by libjpeg-turbo at quality 80 with luma sampled hSamples x vSamples
// against chroma 1 x 1.
std::vector<uint8_t> encodeTurbo(const Rgb& picture, int hSamples, int vSamples, bool progressive) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 80, TRUE);
    cinfo.comp_info[0].h_samp_factor = hSamples;
    cinfo.comp_info[0].v_samp_factor = vSamples;
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = static_cast<size_t>(picture.width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = picture.pixels.get() + stride * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

std::vector<Input> defaultInputs() {
    std::vector<Input> inputs;
    std::vector<uint8_t> photo = readFile(kPhoto);
    if (photo.empty()) {
        std::printf("%s: cannot read (plasma-workspace-wallpapers)\n", kPhoto);
        return inputs;
    }
    const Rgb picture = decodeTurbo(photo);
    inputs.push_back({"baseline 4:2:0", std::move(photo)});
    inputs.push_back({"baseline 4:2:2", encodeTurbo(picture, 2, 1, false)});
    inputs.push_back({"progressive 4:2:0", encodeTurbo(picture, 2, 2, true)});
    std::vector<uint8_t> progressive = readFile(kProgressivePhoto);
    if (progressive.empty()) {
        std::printf("%s: cannot read\n", kProgressivePhoto);
    } else {
        inputs.push_back({"progressive 4:4:4", std::move(progressive)});
    }
    return inputs;
}

struct Side {
    std::vector<double> times;
    long peakKb = -1;  // resident memory a decode added at its peak
};

// One timed decode; the result is released before the peak is read back.
template <typename Decode>
void run(Decode decode, Side& side) {
    const bool peak = resetPeak();
    const long before = statusKb("VmRSS:");
    side.times.push_back(bench::timeMs([&] { decode(); }));
    if (peak) side.peakKb = std::max(side.peakKb, statusKb("VmHWM:") - before);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Input> inputs;
    for (int i = 1; i < argc; ++i) inputs.push_back({argv[i], readFile(argv[i])});
    if (argc == 1) inputs = defaultInputs();
    std::printf("%-20s %6s %6s %9s %9s %7s %9s %10s %10s\n", "file", "MP", "memory", "ours ms",
                "turbo ms", "ratio", "image MB", "ours peak", "turbo peak");
    for (const bench::MemoryPolicy policy :
         {bench::MemoryPolicy::fresh, bench::MemoryPolicy::warm}) {
        bench::setMemoryPolicy(policy);
        for (const Input& input : inputs) {
            if (input.bytes.empty()) {
                std::printf("%s: cannot read\n", input.label.c_str());
                continue;
            }
            Side ours;
            Side turbo;
            int width = 0;
            int height = 0;
            try {
                auto decodeOurs = [&] {
                    const auto image = codec::decodeImage(input.bytes);
                    if (image) width = image->width(), height = image->height();
                };
                auto decodePeer = [&] { decodeTurbo(input.bytes); };
                decodeOurs();
                decodePeer();
                for (int i = 0; i < kRuns; ++i) {
                    run(decodeOurs, ours);
                    run(decodePeer, turbo);
                }
            } catch (const std::exception& e) {
                std::printf("%s: %s\n", input.label.c_str(), e.what());
                continue;
            }
            const double mp = width * static_cast<double>(height) / 1e6;
            const double oursMs = bench::median(ours.times);
            const double turboMs = bench::median(turbo.times);
            const double imageMb = mp * 3;
            const bool fresh = policy == bench::MemoryPolicy::fresh;
            char peaks[32] = "";
            if (fresh && ours.peakKb >= 0 && turbo.peakKb >= 0) {
                std::snprintf(peaks, sizeof peaks, "%9.2fx %9.2fx", ours.peakKb / 1024.0 / imageMb,
                              turbo.peakKb / 1024.0 / imageMb);
            }
            std::printf("%-20s %6.2f %6s %9.1f %9.1f %6.2fx %9.1f %s\n", input.label.c_str(), mp,
                        bench::toString(policy), oursMs, turboMs, oursMs / turboMs, imageMb, peaks);
        }
    }
    std::printf(
        "ratio: our median time / libjpeg-turbo's, %d alternating runs each (goal, warm: at most "
        "1.5x for baseline 4:2:0 and progressive)\npeak (fresh only): resident memory added by "
        "the decode / decoded image size\n",
        kRuns);
    return 0;
}
