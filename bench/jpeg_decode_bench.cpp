// Side by side in one run: decoding the same JPEG files with this codec (decodeImage, one
// thread) and with libjpeg-turbo (islow DCT, no fancy upsampling: the closest settings to ours;
// RGB output into a new buffer, as our decoder returns a new image). The sides alternate; each
// row gives min / median / max of the times and of the run-by-run ratios (ours /
// libjpeg-turbo), the median processor times and the row's goal (side_by_side.h), after one
// untimed run of each. A run of a small file decodes it several times. Every file is timed
// under both memory policies of memory_policy.h (fresh and warm), which apply to both sides
// alike. Before a file is timed, both sides' pixels are compared: they differ by the rounding of
// the two integer transforms and colour conversions (at most a few levels, as the conformance
// tests allow); a larger difference or another size prints OUTPUTS DIFFER. Under the fresh
// policy the row also gives the peak resident memory that one decode adds, beside the decoded
// image. BENCH_RUNS and BENCH_ROWS choose the runs and rows (side_by_side.h).
//
//   jpeg_decode_bench [file.jpg ...]
// Without arguments it decodes a 5120 x 2880 (14.7 MP) baseline 4:2:0 photo of Debian's
// plasma-workspace-wallpapers, the same photo encoded here by libjpeg-turbo as baseline 4:2:2
// and progressive 4:2:0 (quality 80) and, scaled to 1334 x 750 (1 MP), as baseline 4:2:0, and a
// progressive 4:4:4 photo of the same package.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "formats/formats.h"
#include "image/image.h"
#include "kernel_level.h"
#include "memory_policy.h"
#include "side_by_side.h"
#include "transform/copy_resize.h"

namespace {

constexpr int kRuns = 9;
// A run decodes a file as often as it takes to decode about this many megapixels.
constexpr double kRunMegapixels = 10;
// The most that a sample of ours may differ from libjpeg-turbo's (the conformance tests' bound).
constexpr int kMostDifference = 4;
const char* kPhoto = "/usr/share/wallpapers/SafeLanding/contents/images/5120x2880.jpg";
const char* kProgressivePhoto = "/usr/share/wallpapers/Volna/contents/images/5120x2880.jpg";

struct Input {
    std::string label;
    std::vector<uint8_t> bytes;
    double goal = bench::kNoGoal;  // the most the median ratio may be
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

// The picture scaled to width x height by area average.
Rgb scaled(const Rgb& picture, int width, int height) {
    codec::Image image(picture.width, picture.height);
    const size_t stride = static_cast<size_t>(picture.width) * 3;
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(image.data()->row(y), picture.pixels.get() + stride * y, stride);
    }
    const codec::Image small =
        codec::copyResize(image, width, height, codec::Interpolation::average);
    Rgb out;
    out.width = width;
    out.height = height;
    out.pixels.reset(new uint8_t[static_cast<size_t>(width) * height * 3]);
    for (int y = 0; y < height; ++y) {
        std::memcpy(out.pixels.get() + static_cast<size_t>(y) * width * 3, small.data()->row(y),
                    static_cast<size_t>(width) * 3);
    }
    return out;
}

std::vector<Input> defaultInputs() {
    std::vector<Input> inputs;
    std::vector<uint8_t> photo = readFile(kPhoto);
    if (photo.empty()) {
        std::printf("%s: cannot read (plasma-workspace-wallpapers)\n", kPhoto);
        return inputs;
    }
    const Rgb picture = decodeTurbo(photo);
    inputs.push_back({"baseline 4:2:0", std::move(photo), 1.5});
    inputs.push_back({"baseline 4:2:2", encodeTurbo(picture, 2, 1, false), 1.1});
    inputs.push_back({"progressive 4:2:0", encodeTurbo(picture, 2, 2, true), 1.5});
    inputs.push_back(
        {"1 MP baseline 4:2:0", encodeTurbo(scaled(picture, 1334, 750), 2, 2, false), 1.2});
    std::vector<uint8_t> progressive = readFile(kProgressivePhoto);
    if (progressive.empty()) {
        std::printf("%s: cannot read\n", kProgressivePhoto);
    } else {
        inputs.push_back({"progressive 4:4:4", std::move(progressive), 1.5});
    }
    return inputs;
}

// Whether both decoders give pictures of the same size whose samples differ by at most
// kMostDifference; prints the largest difference.
bool pixelsAgree(const codec::Image& ours, const Rgb& peer) {
    if (ours.width() != peer.width || ours.height() != peer.height ||
        ours.data()->numChannels() != 3) {
        std::printf("  sizes differ: ours %dx%d, libjpeg-turbo %dx%d\n", ours.width(),
                    ours.height(), peer.width, peer.height);
        return false;
    }
    int most = 0;
    size_t differing = 0;
    const size_t stride = static_cast<size_t>(peer.width) * 3;
    for (int y = 0; y < peer.height; ++y) {
        const uint8_t* a = ours.data()->row(y);
        const uint8_t* b = peer.pixels.get() + stride * y;
        for (size_t i = 0; i < stride; ++i) {
            const int d = std::abs(a[i] - b[i]);
            most = std::max(most, d);
            differing += d != 0;
        }
    }
    std::printf("  pixels: %zu of %zu samples differ, by at most %d\n", differing,
                stride * static_cast<size_t>(peer.height), most);
    return most <= kMostDifference;
}

}  // namespace

int main(int argc, char** argv) {
    bench::printKernelLevel();
    std::vector<Input> inputs;
    for (int i = 1; i < argc; ++i) inputs.push_back({argv[i], readFile(argv[i])});
    if (argc == 1) inputs = defaultInputs();
    const int runs = bench::runCount(kRuns);
    bench::printLegend(runs);
    std::printf(
        "ours: decodeImage, one thread; libjpeg-turbo: islow DCT, no fancy upsampling, RGB into a "
        "new buffer; a run decodes a file n times (about %.0f MP)\n",
        kRunMegapixels);
    for (const bench::MemoryPolicy policy :
         {bench::MemoryPolicy::fresh, bench::MemoryPolicy::warm}) {
        bench::setMemoryPolicy(policy);
        for (const Input& input : inputs) {
            const std::string label = input.label + ", " + bench::toString(policy) + " memory";
            if (!bench::rowSelected(label)) continue;
            if (input.bytes.empty()) {
                std::printf("%s: cannot read\n", input.label.c_str());
                continue;
            }
            bench::Timings ours, turbo;
            long oursPeakKb = -1, turboPeakKb = -1;
            bool agree = false;
            double megapixels = 0;
            int repeats = 1;
            try {
                {
                    const std::optional<codec::Image> image = codec::decodeImage(input.bytes);
                    const Rgb peer = decodeTurbo(input.bytes);
                    if (!image) throw std::runtime_error("not decoded");
                    megapixels = image->width() * static_cast<double>(image->height()) / 1e6;
                    agree = pixelsAgree(*image, peer);
                }
                repeats = std::max(1, static_cast<int>(kRunMegapixels / megapixels));
                // One decode with the peak read back after the result is released.
                auto peakOf = [](const std::function<void()>& decode, long& peakKb) {
                    const bool peak = resetPeak();
                    const long before = statusKb("VmRSS:");
                    decode();
                    if (peak) peakKb = std::max(peakKb, statusKb("VmHWM:") - before);
                };
                auto decodeOurs = [&] {
                    for (int r = 0; r < repeats; ++r) codec::decodeImage(input.bytes);
                };
                auto decodePeer = [&] {
                    for (int r = 0; r < repeats; ++r) decodeTurbo(input.bytes);
                };
                bench::alternate(runs, decodeOurs, decodePeer, ours, turbo);
                peakOf([&] { codec::decodeImage(input.bytes); }, oursPeakKb);
                peakOf([&] { decodeTurbo(input.bytes); }, turboPeakKb);
            } catch (const std::exception& e) {
                std::printf("%s: %s\n", input.label.c_str(), e.what());
                continue;
            }
            char title[160];
            std::snprintf(title, sizeof title, "%s, %.2f MP, %d decode%s a run", label.c_str(),
                          megapixels, repeats, repeats == 1 ? "" : "s");
            bench::printComparison(title, "libjpeg-turbo", ours, turbo, input.goal, agree);
            if (policy == bench::MemoryPolicy::fresh && oursPeakKb >= 0 && turboPeakKb >= 0) {
                const double imageMb = megapixels * 3;
                std::printf("  peak added by one decode / decoded image: ours %.2fx, turbo %.2fx\n",
                            oursPeakKb / 1024.0 / imageMb, turboPeakKb / 1024.0 / imageMb);
            }
        }
    }
    return 0;
}
