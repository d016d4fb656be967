// JPEG encoding speed, side by side in one run: this codec's encoder against libjpeg-turbo's
// float DCT (the same transform as ours) and TurboJPEG's accurate integer DCT, all at 4:4:4,
// baseline, quality 80, one thread each, on a 14.7-megapixel photograph; then a whole
// target-size search (the compressor's binary search over qualities 10 to 95) done with a
// prepared image against the same search done with plain encodes.
//
// The sides run in turn in every repetition and the median of the repetitions is quoted (times,
// and the ratio of each repetition's pair). Two memory policies are shown: "warm", where every
// side writes into an output buffer grown and touched by an earlier run, and "fresh", where
// every side writes into newly allocated memory (on virtual machines a first-touched page costs
// tens of microseconds, so this is not a detail).
//
// The picture is the 5120 x 2880 photograph of Debian's plasma-workspace-wallpapers, decoded
// with libjpeg-turbo; without it, a synthetic picture of 4696 x 3130.
//
// Run: build/bench/jpeg_encoder_bench [repetitions (default 9)] [plain|prepared|encode|all]
//      [file.jpg]

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "formats/jpeg/jpeg_encoder_file.h"
#include "formats/jpeg/jpeg_encoder_scan.h"
#include "formats/jpeg/jpeg_encoder_segments.h"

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

// An output buffer that a side writes into: grown and touched once and then reused ("warm"), or
// allocated anew for every run ("fresh").
enum class Memory { warm, fresh };

// libjpeg-turbo's float DCT through the libjpeg API, into a memory destination: a kept buffer
// large enough for the file (warm) or the library's own growing buffer (fresh).
class LibjpegFloat {
  public:
    explicit LibjpegFloat(size_t capacity) : capacity_(capacity) {
        kept_ = static_cast<unsigned char*>(std::malloc(capacity_));
        std::memset(kept_, 0, capacity_);
    }
    ~LibjpegFloat() { std::free(kept_); }

    size_t encode(const std::vector<uint8_t>& rgb, Memory memory, int quality) {
        jpeg_compress_struct cinfo;
        jpeg_error_mgr jerr;
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_compress(&cinfo);
        unsigned char* buffer = memory == Memory::warm ? kept_ : nullptr;
        unsigned long size = memory == Memory::warm ? capacity_ : 0;
        jpeg_mem_dest(&cinfo, &buffer, &size);
        cinfo.image_width = kWidth;
        cinfo.image_height = kHeight;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, quality, TRUE);
        cinfo.dct_method = JDCT_FLOAT;
        for (int c = 0; c < 3; ++c) {
            cinfo.comp_info[c].h_samp_factor = 1;
            cinfo.comp_info[c].v_samp_factor = 1;
        }
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(
                rgb.data() + static_cast<size_t>(cinfo.next_scanline) * kWidth * 3);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        // The library moves to a buffer of its own when the kept one is too small.
        if (buffer != kept_) std::free(buffer);
        return size;
    }

  private:
    size_t capacity_;
    unsigned char* kept_;
};

// TurboJPEG's accurate (integer) DCT: into a kept buffer of tjBufSize() that it must not
// reallocate (warm), or into a buffer it allocates itself (fresh).
class TurboAccurate {
  public:
    TurboAccurate() : handle_(tjInitCompress()) {
        capacity_ = tjBufSize(kWidth, kHeight, TJSAMP_444);
        kept_ = tjAlloc(static_cast<int>(capacity_));
        std::memset(kept_, 0, capacity_);
    }
    ~TurboAccurate() {
        tjFree(kept_);
        tjDestroy(handle_);
    }

    size_t encode(const std::vector<uint8_t>& rgb, Memory memory, int quality) {
        unsigned char* buffer = memory == Memory::warm ? kept_ : nullptr;
        unsigned long size = memory == Memory::warm ? capacity_ : 0;
        const int flags = TJFLAG_ACCURATEDCT | (memory == Memory::warm ? TJFLAG_NOREALLOC : 0);
        if (tjCompress2(handle_, rgb.data(), kWidth, 0, kHeight, TJPF_RGB, &buffer, &size,
                        TJSAMP_444, quality, flags) != 0) {
            std::fprintf(stderr, "TurboJPEG: %s\n", tjGetErrorStr2(handle_));
            std::exit(1);
        }
        if (buffer != kept_) tjFree(buffer);
        return size;
    }

  private:
    tjhandle handle_;
    unsigned long capacity_;
    unsigned char* kept_;
};

// Ours, as the product calls it: the headers, the scan and EOI into an output buffer.
size_t oursEncode(codec::JpegPixelRows& rows, codec::OutputBuffer& out, int quality) {
    const codec::JpegQualityTables tables(quality);
    out.rewind();
    codec::writeJpegHeaders(out, rows.width, rows.height, {}, tables);
    codec::encodeJpegScan(out, rows, tables.scanTables());
    codec::writeJpegMarker(out, 0xD9);
    return out.length();
}

// Runs every task once per repetition, in turn; the times of each task, in milliseconds.
std::vector<std::vector<double>> timeInterleaved(int repetitions,
                                                 const std::vector<std::function<void()>>& tasks) {
    std::vector<std::vector<double>> times(tasks.size());
    for (int i = 0; i < repetitions; ++i) {
        for (size_t t = 0; t < tasks.size(); ++t) times[t].push_back(bench::timeMs(tasks[t]));
    }
    return times;
}

// The median over repetitions of a / b, each repetition's pair taken together.
double medianRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size(); ++i) ratios.push_back(a[i] / b[i]);
    return bench::median(ratios);
}

// The plain encode against the two peers, warm and fresh. Returns our median warm time (ms)
// and our file's size.
std::pair<double, size_t> encodeRows(const std::vector<uint8_t>& rgb, codec::JpegPixelRows& rows,
                                     int repetitions, bool photo) {
    const double megapixels = kWidth * static_cast<double>(kHeight) / 1e6;
    LibjpegFloat libjpeg(static_cast<size_t>(kWidth) * kHeight * 3);
    TurboAccurate turbo;
    codec::OutputBuffer keptOut(true);
    size_t oursSize = 0, floatSize = 0, turboSize = 0, freshSize = 0, fileSize = 0;
    // A first run of each grows the kept buffers.
    oursEncode(rows, keptOut, kQuality);
    const auto times = timeInterleaved(
        repetitions,
        {[&] { oursSize = oursEncode(rows, keptOut, kQuality); },
         [&] { floatSize = libjpeg.encode(rgb, Memory::warm, kQuality); },
         [&] { turboSize = turbo.encode(rgb, Memory::warm, kQuality); },
         [&] {
             codec::OutputBuffer out(true);
             freshSize = oursEncode(rows, out, kQuality);
         },
         [&] { libjpeg.encode(rgb, Memory::fresh, kQuality); },
         [&] { turbo.encode(rgb, Memory::fresh, kQuality); },
         [&] {
             fileSize = codec::encodeJpegFile(rows, {}, codec::JpegQualityTables(kQuality)).size();
         }});
    std::printf(
        "Encode %dx%d RGB (%.1f MP, %s), quality %d, 4:4:4, one thread each; median of %d "
        "alternating runs\n",
        kWidth, kHeight, megapixels, photo ? "photograph" : "synthetic", kQuality, repetitions);
    const char* names[] = {"ours (float AAN DCT)",       "libjpeg-turbo float DCT",
                           "TurboJPEG accurate DCT",     "ours (float AAN DCT)",
                           "libjpeg-turbo float DCT",    "TurboJPEG accurate DCT",
                           "ours, encodeJpegFile's copy"};
    const size_t sizes[] = {oursSize,  floatSize, turboSize, freshSize,
                            floatSize, turboSize, fileSize};
    for (size_t t = 0; t < times.size(); ++t) {
        if (t == 0) std::printf(" warm output memory\n");
        if (t == 3) std::printf(" fresh output memory\n");
        const double ms = bench::median(times[t]);
        std::printf("  %-30s %8.1f ms %7.1f MP/s %9zu bytes\n", names[t], ms, megapixels / ms * 1e3,
                    sizes[t]);
    }
    std::printf("  ratio ours / libjpeg float: warm %.2f, fresh %.2f (goal: warm <= 1.3)\n",
                medianRatio(times[0], times[1]), medianRatio(times[3], times[4]));
    std::printf("  ratio ours / TurboJPEG accurate: warm %.2f, fresh %.2f\n",
                medianRatio(times[0], times[2]), medianRatio(times[3], times[5]));
    if (freshSize != oursSize || fileSize != oursSize) std::printf("  OUR SIZES DIFFER\n");
    return {bench::median(times[0]), oursSize};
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

// The target-size search with a prepared image against plain encodes; `oursMs` is one plain
// encode's median time.
void searchRows(codec::JpegPixelRows& rows, double oursMs, size_t oursSize, int repetitions) {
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
    const auto searches = timeInterleaved(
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
    const double plainSearch = bench::median(searches[0]),
                 coefficientSearch = bench::median(searches[1]),
                 samplesSearch = bench::median(searches[2]);
    std::printf(
        "Target-size search for %zu bytes: %d probes, quality %d (plain) / %d (prepared); "
        "prepared image on %d threads\n",
        target, probes, plainQuality.value_or(-1), preparedQuality.value_or(-1),
        codec::jpegEncoderThreads());
    std::printf("  %-34s %8.1f ms  = %.2f plain encodes\n", "plain encodes", plainSearch,
                plainSearch / oursMs);
    std::printf("  %-34s %8.1f ms  = %.2f plain encodes (%.0f MB held)\n",
                "prepared, coefficients kept", coefficientSearch, coefficientSearch / oursMs,
                preparedBytes / 1e6);
    std::printf("  %-34s %8.1f ms  = %.2f plain encodes\n", "prepared, samples kept (large images)",
                samplesSearch, samplesSearch / oursMs);
    std::printf("  speed-up of the prepared search: %.2f\n", plainSearch / coefficientSearch);
    for (const int64_t limit : {codec::kJpegPreparedCoefficientPixels * 2, int64_t{0}}) {
        std::optional<codec::JpegPreparedScan> prepared;
        const double prepare = bench::timeMs([&] { prepared.emplace(rows, limit); });
        codec::OutputBuffer out(true);
        const auto probe = timeInterleaved(
            repetitions, {[&] {
                out.rewind();
                prepared->encode(out, codec::JpegQualityTables(kQuality).scanTables());
            }});
        std::printf("  %-34s prepare %.1f ms, one probe %.1f ms (median)\n",
                    prepared->keepsCoefficients() ? "coefficients kept" : "samples kept", prepare,
                    bench::median(probe[0]));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    // A second argument "plain" or "prepared" runs only that part (for profiling), "encode" only
    // the side-by-side encode.
    const std::string only = argc > 2 ? argv[2] : "";
    std::vector<uint8_t> rgb = readPhoto(argc > 3 ? argv[3] : kDefaultFile);
    const bool photo = !rgb.empty();
    if (!photo) rgb = makePicture();
    Rows rows(rgb);
    if (only == "plain") {
        codec::OutputBuffer out(true);
        for (int i = 0; i < repetitions; ++i) oursEncode(rows, out, kQuality);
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
    const auto [oursMs, oursSize] = encodeRows(rgb, rows, repetitions, photo);
    if (only != "encode") searchRows(rows, oursMs, oursSize, repetitions);
    return 0;
}
