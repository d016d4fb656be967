// Side by side in one run: decoding large PNG files (5120 x 2880 wallpapers of Debian's
// plasma-workspace-wallpapers, RGB and RGBA) with PngDecoder and with libpng (read into rows,
// no transforms). Both read from the same bytes in memory; the file is read once, outside the
// timing. Each decode writes into newly allocated pixel memory, as a caller gets it. Every
// file runs under both memory policies of memory_policy.h (warm, then fresh), which apply to
// both sides alike; the sides alternate, and the pixels are compared once.
//   png_bench   (BENCH_RUNS=n sets the runs, BENCH_ROWS=text picks rows)
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/png_decoder.h"
#include "kernel_level.h"
#include "memory_policy.h"
#include "side_by_side.h"

namespace {

constexpr int kRuns = 7;
constexpr double kRgbGoal = 0.8;

const char* const kFiles[] = {
    "/usr/share/wallpapers/Altai/contents/images/5120x2880.png",  // RGB
    "/usr/share/wallpapers/Patak/contents/images/5120x2880.png",  // RGBA
};

struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->at + count > reader->bytes->size()) png_error(png, "read past the end");
    std::memcpy(out, reader->bytes->data() + reader->at, count);
    reader->at += count;
}

// libpng's decode into one contiguous buffer of rows.
struct Pixels {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
};

bool libpngDecode(const std::vector<uint8_t>& bytes, Pixels& pixels) {
    // The wallpapers' profiles draw warnings; neither side prints any.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr,
                                             [](png_structp, png_const_charp) {});
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    MemoryReader reader{&bytes, 0};
    png_set_read_fn(png, &reader, readFromMemory);
    png_read_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    pixels.size = rowBytes * height;
    pixels.bytes.reset(new uint8_t[pixels.size]);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.bytes.get() + y * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

int main() {
    bench::printKernelLevel();
    bench::printLegend(bench::runCount(kRuns));
    for (const bench::MemoryPolicy policy :
         {bench::MemoryPolicy::warm, bench::MemoryPolicy::fresh}) {
        bench::setMemoryPolicy(policy);
        for (const char* path : kFiles) {
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                std::printf("%s: not found (Debian package plasma-workspace-wallpapers)\n", path);
                continue;
            }
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()};
            std::optional<codec::Image> image;
            Pixels pixels;
            const std::string label = std::string(path) + ", " + bench::toString(policy);
            if (!bench::rowSelected(label)) continue;
            bench::Timings ours, libpng;
            bench::alternate(
                bench::runCount(kRuns),
                [&] {
                    image.reset();
                    image = codec::PngDecoder().decode(bytes);
                },
                [&] {
                    pixels = {};
                    libpngDecode(bytes, pixels);
                },
                ours, libpng);
            const bool same = image && image->toUint8List().size() == pixels.size &&
                              std::equal(pixels.bytes.get(), pixels.bytes.get() + pixels.size,
                                         image->toUint8List().begin());
            const bool rgb = image && image->numChannels() == 3;
            char size[64];
            std::snprintf(size, sizeof size, " %dx%d x%d", image ? image->width() : 0,
                          image ? image->height() : 0, image ? image->numChannels() : 0);
            // The goal is set for RGB; RGBA has none.
            bench::printComparison(label + size, "libpng", ours, libpng,
                                   rgb ? kRgbGoal : bench::kNoGoal, same);
        }
    }
    return 0;
}
