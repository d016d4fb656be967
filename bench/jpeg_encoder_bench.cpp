// JPEG encoding speed, side by side in one run: this codec's encoder against libjpeg-turbo
// (4:4:4, baseline, float and integer DCT) on a 14.7-megapixel RGB picture at quality 80, and a
// whole target-size search (the compressor's binary search over qualities 10 to 95) done with a
// prepared image against the same search done with plain encodes.
//
// The picture is a 5120 x 2880 (14.7 MP) photograph of Debian's plasma-workspace-wallpapers,
// decoded with libjpeg-turbo; without it, a synthetic picture of 4696 x 3130.
//
// Run: build/bench/jpeg_encoder_bench [repetitions] [plain|prepared] [file.jpg]

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "formats/jpeg/jpeg_encoder_file.h"
#include "formats/jpeg/jpeg_encoder_scan.h"

namespace {

const char* kDefaultFile = "/usr/share/wallpapers/SafeLanding/contents/images/5120x2880.jpg";
int kWidth = 4696;  // 4696 x 3130 = 14.7 megapixels without the photograph
int kHeight = 3130;
constexpr int kQuality = 80;

// The photograph as RGB, or empty when it cannot be read.
std::vector<uint8_t> readPhoto(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return {};
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    kWidth = static_cast<int>(cinfo.output_width);
    kHeight = static_cast<int>(cinfo.output_height);
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rgb.data() + static_cast<size_t>(cinfo.output_scanline) * kWidth * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return rgb;
}

// A photo-like picture: smooth shading, edges, texture and sensor-like noise.
std::vector<uint8_t> makePicture() {
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    std::mt19937 random(1);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double fx = x / static_cast<double>(kWidth),
                         fy = y / static_cast<double>(kHeight);
            const double shade = 0.5 + 0.5 * std::sin(fx * 7.0 + std::cos(fy * 5.0) * 2.0);
            const bool inside = std::hypot(fx - 0.6, fy - 0.4) < 0.25;
            const double texture = 0.08 * std::sin(x * 0.31) * std::cos(y * 0.27);
            uint8_t* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
            for (int c = 0; c < 3; ++c) {
                double v = inside ? 0.8 - 0.2 * c + texture
                                  : shade * (0.4 + 0.25 * c) + 0.5 * fy * (c == 2);
                v = v * 255.0 + static_cast<int>(random() % 9) - 4;
                p[c] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
            }
        }
    }
    return rgb;
}

class Rows : public codec::JpegPixelRows {
  public:
    explicit Rows(const std::vector<uint8_t>& rgb) : rgb_(rgb) {
        width = kWidth;
        height = kHeight;
    }
    const uint8_t* row(int y) override { return rgb_.data() + static_cast<size_t>(y) * kWidth * 3; }

  private:
    const std::vector<uint8_t>& rgb_;
};

size_t turboEncode(const std::vector<uint8_t>& rgb, J_DCT_METHOD method, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.dct_method = method;
    for (int c = 0; c < 3; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() +
                                            static_cast<size_t>(cinfo.next_scanline) * kWidth * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return size;
}

// The compressor's search: the highest quality in 10..95 whose size fits.
std::optional<int> qualityForTarget(const std::function<size_t(int)>& sizeAt, size_t target,
                                    int& probes) {
    probes = 1;
    if (sizeAt(10) > target) return std::nullopt;
    int lo = 10, hi = 95, best = 10;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        ++probes;
        if (sizeAt(mid) > target) {
            hi = mid - 1;
        } else {
            best = mid;
            lo = mid + 1;
        }
    }
    return best;
}

// Best of `repetitions` runs of each task, in seconds; the tasks run in turn in each repetition.
std::vector<double> timeInterleaved(int repetitions,
                                    const std::vector<std::function<void()>>& tasks) {
    std::vector<double> best(tasks.size(), 1e9);
    for (int i = 0; i < repetitions; ++i) {
        for (size_t t = 0; t < tasks.size(); ++t) {
            const auto start = std::chrono::steady_clock::now();
            tasks[t]();
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            best[t] = std::min(best[t], elapsed.count());
        }
    }
    return best;
}

// Best of `repetitions` runs, in seconds.
double timeBest(int repetitions, const std::function<void()>& work) {
    double best = 1e9;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // A second argument "plain" or "prepared" runs only that part (for profiling).
    const std::string only = argc > 2 ? argv[2] : "";
    std::vector<uint8_t> rgb = readPhoto(argc > 3 ? argv[3] : kDefaultFile);
    const bool photo = !rgb.empty();
    if (!photo) rgb = makePicture();
    const double megapixels = kWidth * static_cast<double>(kHeight) / 1e6;
    Rows rows(rgb);
    size_t oursSize = 0, floatSize = 0, intSize = 0;
    if (only == "plain") {
        for (int i = 0; i < repetitions; ++i) {
            codec::encodeJpegFile(rows, {}, codec::JpegQualityTables(kQuality));
        }
        return 0;
    }
    if (only == "prepared") {
        const codec::JpegPreparedScan prepared(rows, codec::kJpegPreparedCoefficientPixels * 2);
        codec::OutputBuffer out(true);
        for (int i = 0; i < repetitions; ++i) {
            out.rewind();
            prepared.encode(out, codec::JpegQualityTables(kQuality).scanTables());
        }
        return 0;
    }

    // The sides run in turn within each repetition, so that the load of a shared machine falls
    // on all of them alike.
    std::vector<double> encodes = timeInterleaved(
        repetitions,
        {[&] {
             oursSize = codec::encodeJpegFile(rows, {}, codec::JpegQualityTables(kQuality)).size();
         },
         [&] { floatSize = turboEncode(rgb, JDCT_FLOAT, kQuality); },
         [&] { intSize = turboEncode(rgb, JDCT_ISLOW, kQuality); }});
    const double ours = encodes[0], turboFloat = encodes[1], turboInt = encodes[2];

    std::printf(
        "Encode %dx%d RGB (%.1f MP, %s) at quality %d, best of %d; prepared image on %d threads\n",
        kWidth, kHeight, megapixels, photo ? "photograph" : "synthetic", kQuality, repetitions,
        codec::jpegEncoderThreads());
    std::printf("  %-34s %8.1f ms %7.1f MP/s %9zu bytes\n", "ours (float AAN DCT)", ours * 1e3,
                megapixels / ours, oursSize);
    std::printf("  %-34s %8.1f ms %7.1f MP/s %9zu bytes\n", "libjpeg-turbo float DCT",
                turboFloat * 1e3, megapixels / turboFloat, floatSize);
    std::printf("  %-34s %8.1f ms %7.1f MP/s %9zu bytes\n", "libjpeg-turbo integer DCT",
                turboInt * 1e3, megapixels / turboInt, intSize);
    std::printf("  time ratio ours / turbo float: %.2f, ours / turbo integer: %.2f\n",
                ours / turboFloat, ours / turboInt);

    // Target: 90% of the quality-80 size, so the search ends between probes.
    const size_t target = oursSize * 9 / 10;
    int probes = 0;
    std::optional<int> plainQuality, preparedQuality;
    size_t preparedBytes = 0;
    auto preparedSearch = [&](int64_t limit) {
        const codec::JpegPreparedScan prepared(rows, limit);
        preparedBytes = std::max(preparedBytes, prepared.memoryBytes());
        codec::OutputBuffer out(true);
        preparedQuality = qualityForTarget(
            [&](int q) {
                out.rewind();
                prepared.encode(out, codec::JpegQualityTables(q).scanTables());
                return out.length();
            },
            target, probes);
    };
    const std::vector<double> searches = timeInterleaved(
        std::max(2, repetitions / 2),
        {[&] {
             plainQuality = qualityForTarget(
                 [&](int q) {
                     return codec::encodeJpegFile(rows, {}, codec::JpegQualityTables(q)).size();
                 },
                 target, probes);
         },
         [&] { preparedSearch(codec::kJpegPreparedCoefficientPixels); },
         [&] { preparedSearch(0); }});
    const double plainSearch = searches[0], coefficientSearch = searches[1],
                 samplesSearch = searches[2];
    std::printf("Target-size search for %zu bytes: %d probes, quality %d (plain) / %d (prepared)\n",
                target, probes, plainQuality.value_or(-1), preparedQuality.value_or(-1));
    std::printf("  %-34s %8.1f ms  = %.2f plain encodes\n", "plain encodes", plainSearch * 1e3,
                plainSearch / ours);
    std::printf("  %-34s %8.1f ms  = %.2f plain encodes (%.0f MB held)\n",
                "prepared, coefficients kept", coefficientSearch * 1e3, coefficientSearch / ours,
                preparedBytes / 1e6);
    std::printf("  %-34s %8.1f ms  = %.2f plain encodes\n", "prepared, samples kept (large images)",
                samplesSearch * 1e3, samplesSearch / ours);
    std::printf("  speed-up of the prepared search: %.2f\n", plainSearch / coefficientSearch);
    for (const int64_t limit : {codec::kJpegPreparedCoefficientPixels * 2, int64_t{0}}) {
        std::optional<codec::JpegPreparedScan> prepared;
        const double prepare = timeBest(1, [&] { prepared.emplace(rows, limit); });
        codec::OutputBuffer out(true);
        const double probe = timeBest(repetitions, [&] {
            out.rewind();
            prepared->encode(out, codec::JpegQualityTables(kQuality).scanTables());
        });
        std::printf("  %-34s prepare %.1f ms, one probe %.1f ms\n",
                    prepared->keepsCoefficients() ? "coefficients kept" : "samples kept",
                    prepare * 1e3, probe * 1e3);
    }
    return 0;
}
