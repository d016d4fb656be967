// Side by side in one run: decoding large PNG files (5120 x 2880 wallpapers of Debian's
// plasma-workspace-wallpapers, RGB and RGBA) with PngDecoder and with libpng (read into rows,
// no transforms). Both read from the same bytes in memory; the file is read once, outside the
// timing. Each decode writes into newly allocated pixel memory, as a caller gets it; the heap
// keeps freed memory, so that the runs after the first do not measure the system's page faults
// (on a loaded virtual machine these can cost more than the decode). Prints the median of
// several runs and the ratio; the pixels are compared once.
#include <malloc.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "formats/png_decoder.h"

namespace {

using bench::median;
using bench::timeMs;

constexpr int kRuns = 7;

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
bool libpngDecode(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& pixels) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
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
    pixels = std::vector<uint8_t>(rowBytes * height);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + y * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

int main() {
    // Large blocks from the heap, and the heap never given back.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
    std::printf("ratio = our time / libpng time (below 1: ours is faster); median of %d runs\n",
                kRuns);
    for (const char* path : kFiles) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::printf("%s: not found (Debian package plasma-workspace-wallpapers)\n", path);
            continue;
        }
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        std::optional<codec::Image> image;
        std::vector<uint8_t> pixels;
        auto runOurs = [&] {
            image.reset();
            image = codec::PngDecoder().decode(bytes);
        };
        auto runLibpng = [&] {
            pixels.clear();
            pixels.shrink_to_fit();
            libpngDecode(bytes, pixels);
        };
        // One untimed run each to grow the heap, then the two in turn, so that a change of
        // the machine's load falls on both.
        runOurs();
        runLibpng();
        std::vector<double> oursTimes, libpngTimes;
        for (int i = 0; i < kRuns; ++i) {
            oursTimes.push_back(timeMs(runOurs));
            libpngTimes.push_back(timeMs(runLibpng));
        }
        const double ours = median(oursTimes);
        const double libpng = median(libpngTimes);
        const bool same = image && image->toUint8List().size() == pixels.size() &&
                          std::equal(pixels.begin(), pixels.end(), image->toUint8List().begin());
        std::printf("%-60s %dx%d x%d: ours %7.1f ms | libpng %7.1f ms | ratio %.2f%s\n", path,
                    image ? image->width() : 0, image ? image->height() : 0,
                    image ? image->numChannels() : 0, ours, libpng, ours / libpng,
                    same ? "" : " (PIXELS DIFFER)");
    }
    return 0;
}
