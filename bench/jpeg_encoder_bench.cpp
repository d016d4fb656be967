// JPEG encoding speed, side by side in one run: this codec's encoder against libjpeg-turbo's
// float DCT (the same transform as ours) and TurboJPEG's accurate integer DCT, all at 4:4:4,
// baseline, quality 80, one thread each, on a 14.7-megapixel photograph; then one probe of each
// kind of prepared image, and whole target-size searches (the compressor's binary search over
// qualities 10 to 95 on a prepared image) for a user's targets, each against one plain encode of
// the same image on the same single thread, with the search on the pool's threads and the search
// by plain encodes beside them.
//
// The sides run in turn in every repetition; the median of the repetitions is quoted for the
// times (wall and processor), and min / median / max for the ratio of each repetition's pair,
// with the row's goal. The files of the encode rows are decoded (by TurboJPEG) and compared with
// the source picture and with ours, so that a row says the sides did alike work.
// Two memory policies are shown: "warm", where every side writes into an output buffer grown and
// touched by an earlier run, and "fresh", where every side writes into newly allocated memory
// (on virtual machines a first-touched page costs tens of microseconds, so this is not a
// detail). A fresh run runs on a thread of its own, for every side alike: the encoder keeps its
// buffers per thread, which a process that encodes one file starts without.
//
// The picture is the 5120 x 2880 photograph of Debian's plasma-workspace-wallpapers, decoded
// with libjpeg-turbo; without it, a synthetic picture of 4696 x 3130.
//
// Run: build/bench/jpeg_encoder_bench [repetitions (default 9)]
//      [plain|prepared|encode|search|all] [file.jpg]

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
#include <ctime>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_timing.h"
#include "formats/formats.h"
#include "formats/jpeg/jpeg_encoder.h"
#include "formats/jpeg/jpeg_encoder_file.h"
#include "formats/jpeg/jpeg_encoder_image.h"
#include "formats/jpeg/jpeg_encoder_prepared.h"
#include "formats/jpeg/jpeg_encoder_prepared_scan.h"
#include "formats/jpeg/jpeg_encoder_scan.h"
#include "formats/jpeg/jpeg_encoder_segments.h"
#include "image/image.h"
#include "kernel_level.h"
#include "memory_policy.h"
#include "side_by_side.h"
#include "transform/copy_resize.h"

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
    // The file of the last warm run.
    const unsigned char* kept() const { return kept_; }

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
    // The file of the last warm run.
    const unsigned char* kept() const { return kept_; }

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

// Runs every task once per repetition, in turn; the wall and processor times of each task, in
// milliseconds.
std::vector<bench::Timings> timeInterleaved(int repetitions,
                                            const std::vector<std::function<void()>>& tasks) {
    std::vector<bench::Timings> times(tasks.size());
    for (int i = 0; i < repetitions; ++i) {
        for (size_t t = 0; t < tasks.size(); ++t) bench::timeRun(times[t], tasks[t]);
    }
    return times;
}

// min / median / max over repetitions of a / b, each repetition's pair taken together, and
// the goal for the median.
std::string ratioText(const std::vector<double>& a, const std::vector<double>& b,
                      double goal = bench::kNoGoal) {
    const bench::Spread r = bench::ratioSpread(a, b);
    char text[96];
    std::snprintf(text, sizeof text, "%.2f / %.2f / %.2f", r.min, r.median, r.max);
    std::string out = text;
    if (goal > bench::kNoGoal) {
        std::snprintf(text, sizeof text, " (goal <= %.2f %s)", goal,
                      r.median <= goal ? "met" : "NOT MET");
        out += text;
    }
    return out;
}

// Runs `run` on a thread of its own, so that nothing the encoder keeps per thread carries over
// from an earlier run.
void onNewThread(const std::function<void()>& run) {
    std::thread(run).join();
}

// A file decoded to RGB by TurboJPEG (accurate inverse DCT), or empty when it cannot be.
std::vector<uint8_t> decodeRgb(const unsigned char* file, size_t size) {
    tjhandle handle = tjInitDecompress();
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    const bool ok =
        tjDecompressHeader3(handle, file, size, &width, &height, &subsampling, &colorspace) == 0 &&
        width == kWidth && height == kHeight &&
        tjDecompress2(handle, file, size, rgb.data(), kWidth, 0, kHeight, TJPF_RGB,
                      TJFLAG_ACCURATEDCT) == 0;
    tjDestroy(handle);
    return ok ? rgb : std::vector<uint8_t>{};
}

// Peak signal-to-noise ratio of b against a, in dB (0 when either is missing).
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.empty() || a.size() != b.size()) return 0;
    double squares = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        squares += d * d;
    }
    if (squares == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

// The decoded files of the sides against the source and against ours: the peers do the same
// work when their pictures are as close to the source as ours (within a quarter of a dB).
void printDecodedComparison(
    const std::vector<uint8_t>& source,
    const std::vector<std::pair<const char*, std::vector<uint8_t>>>& sides) {
    const std::vector<uint8_t>& ours = sides.front().second;
    const double oursPsnr = psnr(source, ours);
    bool agree = oursPsnr > 0;
    std::printf("  decoded (TurboJPEG), PSNR against the source / against ours:");
    for (const auto& [name, pixels] : sides) {
        const double p = psnr(source, pixels);
        agree = agree && p > 0 && std::abs(p - oursPsnr) <= 0.25;
        std::printf(" %s %.2f dB", name, p);
        if (&pixels != &ours) std::printf(" / %.2f dB", psnr(ours, pixels));
        std::printf(";");
    }
    std::printf("%s\n", agree ? " alike" : " OUTPUTS DIFFER");
}

// The plain encode against the two peers, warm and fresh.
void encodeRows(const std::vector<uint8_t>& rgb, codec::JpegPixelRows& rows, int repetitions,
                bool photo) {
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
             onNewThread([&] {
                 codec::OutputBuffer out(true);
                 freshSize = oursEncode(rows, out, kQuality);
             });
         },
         [&] { onNewThread([&] { libjpeg.encode(rgb, Memory::fresh, kQuality); }); },
         [&] { onNewThread([&] { turbo.encode(rgb, Memory::fresh, kQuality); }); },
         [&] {
             fileSize = codec::encodeJpegFile(rows, {}, codec::JpegQualityTables(kQuality)).size();
         }});
    std::printf(
        "Encode %dx%d RGB (%.1f MP, %s), quality %d, 4:4:4, one thread each; median of %d "
        "alternating runs, wall and processor time\n",
        kWidth, kHeight, megapixels, photo ? "photograph" : "synthetic", kQuality, repetitions);
    const char* names[] = {"ours (float AAN DCT)",    "libjpeg-turbo float DCT",
                           "TurboJPEG accurate DCT",  "ours (float AAN DCT)",
                           "libjpeg-turbo float DCT", "TurboJPEG accurate DCT",
                           "ours, encodeJpegFile"};
    const size_t sizes[] = {oursSize,  floatSize, turboSize, freshSize,
                            floatSize, turboSize, fileSize};
    for (size_t t = 0; t < times.size(); ++t) {
        if (t == 0) std::printf(" warm output memory\n");
        if (t == 3) std::printf(" fresh output memory, each run on a new thread\n");
        if (t == 6) std::printf(" warm, its per-thread buffers (not paired)\n");
        const double ms = bench::median(times[t].wall);
        std::printf("  %-30s %8.1f ms %7.1f MP/s %8.1f ms processor %9zu bytes\n", names[t], ms,
                    megapixels / ms * 1e3, bench::median(times[t].cpu), sizes[t]);
    }
    std::printf(
        "  ratio ours / libjpeg float, min / median / max: warm %s, fresh %s; processor time warm "
        "%s\n",
        ratioText(times[0].wall, times[1].wall, 1.3).c_str(),
        ratioText(times[3].wall, times[4].wall).c_str(),
        ratioText(times[0].cpu, times[1].cpu).c_str());
    std::printf(
        "  ratio ours / TurboJPEG accurate: warm %s, fresh %s; processor time warm %s, fresh %s\n",
        ratioText(times[0].wall, times[2].wall, 1.0).c_str(),
        ratioText(times[3].wall, times[5].wall).c_str(),
        ratioText(times[0].cpu, times[2].cpu).c_str(),
        ratioText(times[3].cpu, times[5].cpu).c_str());
    if (freshSize != oursSize || fileSize != oursSize) std::printf("  OUR SIZES DIFFER\n");
    printDecodedComparison(rgb, {{"ours", decodeRgb(keptOut.data(), oursSize)},
                                 {"libjpeg float", decodeRgb(libjpeg.kept(), floatSize)},
                                 {"TurboJPEG accurate", decodeRgb(turbo.kept(), turboSize)}});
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

// A user's target: the photograph fitted to a longest side (0: as it is) and a size in bytes.
struct SearchTarget {
    const char* name;
    int maxDimension;
    size_t target;
    double goal;  // for the one-thread ratios search / plain encode, warm and fresh
};

// The image a search starts from: the photograph decoded by this codec, or the synthetic
// picture, fitted as the compressor fits it (area average, sides rounded).
codec::Image searchImage(const codec::Image& full, int maxDimension) {
    const int longer = std::max(full.width(), full.height());
    if (maxDimension <= 0 || longer <= maxDimension) return full.clone();
    const double scale = static_cast<double>(maxDimension) / longer;
    const int w = std::max(1, static_cast<int>(std::round(full.width() * scale)));
    const int h = std::max(1, static_cast<int>(std::round(full.height() * scale)));
    return codec::copyResize(full, w, h, codec::Interpolation::average);
}

// The compressor's target-size search (prepare once, then probe) against one plain encode at
// quality 80 of the same image, both on one thread, under each memory policy of
// memory_policy.h for both sides: warm (the search's storage and the encode's output in memory
// an earlier run touched, as when the compressor works through a batch) and fresh (every large
// block newly mapped, as for one file). Beside them, warm, the same search on the shared pool's
// threads and the search done with a plain encode per probe. Every search takes over an image
// of its own (copied untimed), as the compressor does.
void searchRows(const codec::Image& full, int repetitions) {
    const SearchTarget targets[] = {
        {"1000 KB, no resize", 0, 1000 * 1024, bench::kNoGoal},
        {"300 KB at 2048 px", 2048, 300 * 1024, bench::kNoGoal},
        {"3 MB, no resize", 0, 3 * 1024 * 1024, 2.5},
        {"4.2 MB, no resize", 0, 4300 * 1024, 2.5},
        {"300 KB at 1334 px (1 MP, a high quality)", 1334, 300 * 1024, 2.5},
    };
    const int threads = codec::jpegEncoderThreads();
    for (const SearchTarget& t : targets) {
        const codec::Image image = searchImage(full, t.maxDimension);
        int probes = 0;
        std::optional<int> oneQuality, freshQuality, poolQuality, plainQuality;
        // Wall and processor time (of the whole process, pool threads included) of each run.
        std::vector<std::vector<double>> times(6), cpu(6);
        auto timed = [&](size_t row, const std::function<void()>& run) {
            const double start = bench::processCpuMs();
            times[row].push_back(bench::timeMs(run));
            cpu[row].push_back(bench::processCpuMs() - start);
        };
        auto search = [&](int row, int searchThreads, std::optional<int>& quality) {
            codec::Image copy = image.clone();
            auto run = [&] {
                const codec::JpegPreparedImage prepared(
                    std::move(copy), codec::kJpegPreparedCoefficientPixels, searchThreads);
                quality = qualityForTarget(
                    [&](int q) { return prepared.encodedLength(q, t.target); }, t.target, probes);
            };
            if (row < 0) {
                run();
            } else {
                timed(static_cast<size_t>(row), run);
            }
        };
        auto plain = [&] {
            codec::JpegImageRows rows(image);
            codec::OutputBuffer out(true);
            oursEncode(rows, out, kQuality);
        };
        // Warm: an untimed search and encode first touch the memory that the timed ones reuse.
        bench::setMemoryPolicy(bench::MemoryPolicy::warm);
        search(-1, threads, poolQuality);
        codec::encodeJpg(image, kQuality);
        for (int i = 0; i < repetitions; ++i) {
            search(0, 1, oneQuality);
            timed(1, [&] { codec::encodeJpg(image, kQuality); });
            search(4, threads, poolQuality);
            timed(5, [&] {
                plainQuality = qualityForTarget(
                    [&](int q) { return codec::encodeJpg(image, q).size(); }, t.target, probes);
            });
        }
        bench::setMemoryPolicy(bench::MemoryPolicy::fresh);
        for (int i = 0; i < repetitions; ++i) {
            onNewThread([&] { search(2, 1, freshQuality); });
            onNewThread([&] { timed(3, plain); });
        }
        const size_t oneSize = codec::encodeJpg(image, oneQuality.value_or(10)).size();
        const bool met = oneSize <= t.target;
        std::printf(
            "Target-size search, %s (%dx%d, %zu bytes): %d probes, quality %d, %zu bytes (%s); "
            "median of %d alternating runs\n",
            t.name, image.width(), image.height(), t.target, probes, oneQuality.value_or(-1),
            oneSize, met ? "target met" : "TARGET MISSED", repetitions);
        const char* names[] = {"search, one thread, warm",  "plain encode q80, warm",
                               "search, one thread, fresh", "plain encode q80, fresh",
                               "search, shared pool, warm", "search by plain encodes, warm"};
        for (size_t i = 0; i < times.size(); ++i) {
            std::printf("  %-34s %8.1f ms wall %8.1f ms processor", names[i],
                        bench::median(times[i]), bench::median(cpu[i]));
            if (i == 4) std::printf("  (%d threads)", threads);
            std::printf("\n");
        }
        std::printf(
            "  ratio search / plain encode, one thread, min / median / max: warm %s, fresh %s; "
            "in processor time warm %s, fresh %s\n",
            ratioText(times[0], times[1], t.goal).c_str(),
            ratioText(times[2], times[3], t.goal).c_str(), ratioText(cpu[0], cpu[1]).c_str(),
            ratioText(cpu[2], cpu[3]).c_str());
        if (freshQuality != oneQuality || poolQuality != oneQuality || plainQuality != oneQuality) {
            std::printf("  QUALITIES DIFFER: fresh %d, pool %d, plain %d\n",
                        freshQuality.value_or(-1), poolQuality.value_or(-1),
                        plainQuality.value_or(-1));
        }
    }
}

// One probe at quality 80 from each kind of prepared scan, on one thread, with the time taken to
// prepare it.
void probeRows(codec::JpegPixelRows& rows, int repetitions) {
    for (const int64_t limit : {codec::kJpegPreparedCoefficientPixels * 2, int64_t{0}}) {
        std::optional<codec::JpegPreparedScan> prepared;
        const double prepare = bench::timeMs([&] { prepared.emplace(rows, limit, 1); });
        codec::OutputBuffer out(true);
        const auto probe = timeInterleaved(
            repetitions, {[&] {
                out.rewind();
                prepared->encode(out, codec::JpegQualityTables(kQuality).scanTables(), 1);
            }});
        std::printf("  %-34s prepare %.1f ms, one probe %.1f ms (median, one thread, %.0f MB)\n",
                    prepared->keepsCoefficients() ? "coefficients kept" : "samples kept", prepare,
                    bench::median(probe[0].wall), prepared->memoryBytes() / 1e6);
    }
}

// The photograph decoded by this codec, or the synthetic picture as an image.
codec::Image fullImage(const char* path, const std::vector<uint8_t>& rgb, bool photo) {
    if (photo) {
        std::vector<uint8_t> bytes;
        if (FILE* file = std::fopen(path, "rb")) {
            std::vector<uint8_t> chunk(1 << 16);
            size_t n;
            while ((n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
                bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<long>(n));
            }
            std::fclose(file);
        }
        if (std::optional<codec::Image> image = codec::decodeImage(bytes)) return std::move(*image);
    }
    codec::Image image(kWidth, kHeight);
    codec::ImageData& data = *image.data();
    for (int y = 0; y < kHeight; ++y) {
        std::memcpy(data.row(y), rgb.data() + static_cast<size_t>(y) * kWidth * 3,
                    static_cast<size_t>(kWidth) * 3);
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    bench::printKernelLevel();
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    // A second argument "plain" or "prepared" runs only that part (for profiling), "encode" only
    // the side-by-side encode, "search" only the probes and the searches.
    const std::string only = argc > 2 ? argv[2] : "";
    const char* path = argc > 3 ? argv[3] : kDefaultFile;
    std::vector<uint8_t> rgb = readPhoto(path);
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
    if (only != "search") encodeRows(rgb, rows, repetitions, photo);
    if (only == "encode") return 0;
    probeRows(rows, repetitions);
    searchRows(fullImage(path, rgb, photo), repetitions);
    return 0;
}
