// Side by side in one run: decoding the same JPEG files with this codec (decodeImage, one
// thread) and with libjpeg-turbo (islow DCT, no fancy upsampling: the closest settings to ours;
// RGB output into a freshly allocated buffer, as our decoder returns a new image). Prints the
// median of several alternating runs in megapixels per second, the ratio of the times, and the
// peak resident memory that each decode adds, beside the decoded image's size.
//
//   jpeg_decode_bench [file.jpg ...]
// Without arguments it decodes a 5120 x 2880 (14.7 MP) baseline 4:2:0 photo of Debian's
// plasma-workspace-wallpapers.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "formats/formats.h"

namespace {

constexpr int kRuns = 7;
const char* kDefaultFile = "/usr/share/wallpapers/SafeLanding/contents/images/5120x2880.jpg";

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

struct Decoded {
    int width = 0;
    int height = 0;
    std::unique_ptr<uint8_t[]> rgb;  // libjpeg-turbo's output
    std::optional<codec::Image> image;
};

Decoded decodeOurs(const std::vector<uint8_t>& bytes) {
    Decoded d;
    d.image = codec::decodeImage(bytes);
    if (d.image) {
        d.width = d.image->width();
        d.height = d.image->height();
    }
    return d;
}

// Into `reuse` when given (memory already touched), else into a fresh buffer.
Decoded decodeTurbo(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* reuse = nullptr) {
    Decoded d;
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
    uint8_t* out = nullptr;
    if (reuse) {
        reuse->resize(stride * static_cast<size_t>(d.height));
        out = reuse->data();
    } else {
        d.rgb.reset(new uint8_t[stride * static_cast<size_t>(d.height)]);
        out = d.rgb.get();
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return d;
}

struct Measure {
    double medianMs = 0;
    long peakKb = -1;  // resident memory the decode added at its peak
    int width = 0;
    int height = 0;
};

void run(const std::function<Decoded()>& decode, Measure& m, std::vector<double>& times) {
    const bool peak = resetPeak();
    const long before = statusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    Decoded d = decode();
    const auto end = std::chrono::steady_clock::now();
    if (peak) m.peakKb = std::max(m.peakKb, statusKb("VmHWM:") - before);
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    m.width = d.width;
    m.height = d.height;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Large blocks come from mmap and go back on free, so each decode's memory is its own.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
    if (files.empty()) files.emplace_back(kDefaultFile);
    std::printf("%-58s %6s %9s %10s %7s %10s %7s %10s %10s %10s\n", "file", "MP", "ours MP/s",
                "turbo MP/s", "ratio", "warm MP/s", "ratio", "image MB", "ours peak", "turbo peak");
    for (const std::string& file : files) {
        const char* path = file.c_str();
        const std::vector<uint8_t> bytes = readFile(path);
        if (bytes.empty()) {
            std::printf("%s: cannot read\n", path);
            continue;
        }
        Measure ours;
        Measure turbo;
        Measure warm;
        std::vector<double> oursTimes;
        std::vector<double> turboTimes;
        std::vector<double> warmTimes;
        std::vector<uint8_t> reused;
        try {
            for (int i = 0; i < kRuns; ++i) {
                run([&] { return decodeOurs(bytes); }, ours, oursTimes);
                run([&] { return decodeTurbo(bytes); }, turbo, turboTimes);
                run([&] { return decodeTurbo(bytes, &reused); }, warm, warmTimes);
            }
        } catch (const std::exception& e) {
            std::printf("%s: %s\n", path, e.what());
            continue;
        }
        const double mp = ours.width * static_cast<double>(ours.height) / 1e6;
        const double oursMs = median(oursTimes);
        const double turboMs = median(turboTimes);
        const double warmMs = median(warmTimes);
        const double imageMb = mp * 3;
        std::printf("%-58s %6.2f %9.1f %10.1f %6.2fx %10.1f %6.2fx %10.1f %9.2fx %9.2fx\n", path,
                    mp, mp / oursMs * 1000, mp / turboMs * 1000, oursMs / turboMs,
                    mp / warmMs * 1000, oursMs / warmMs, imageMb, ours.peakKb / 1024.0 / imageMb,
                    turbo.peakKb / 1024.0 / imageMb);
    }
    std::printf(
        "ratio: our time / libjpeg-turbo's, both into new memory; warm: libjpeg-turbo into "
        "a buffer it reuses (no page faults)\npeak: resident memory added by the decode / "
        "decoded image size\n");
    return 0;
}
