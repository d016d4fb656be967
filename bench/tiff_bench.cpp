// Side by side in one run: decoding 5120 x 2880 RGB TIFFs made from two wallpapers of Debian's
// plasma-workspace-wallpapers (Flow, a smooth picture, in strips of 8 rows, and SafeLanding, a
// photograph, in strips of 16 rows as `tiffcp -s -r 16` writes them; each decoded from its JPEG
// and written here by libtiff) with TiffDecoder and with libtiff (all strips read into one new
// buffer), for LZW with the horizontal predictor and for deflate. Both read the same bytes from
// memory. A smooth picture flatters the entropy decoders; the photograph gives deflate many dynamic
// blocks and LZW many table resets.
//
// Then a fax page: the smooth picture sampled to 1728 x 2200 grey and made bilevel twice, by a
// threshold (large areas, as a scanned page) and by an ordered dither (a change at almost
// every pixel, the worst case), written by libtiff as one min-is-white strip in T.4
// two-dimensional and in T.6; ours decodes into its 1-bit page, libtiff into packed rows.
//
// Every row runs under both memory policies of memory_policy.h (warm, then fresh), which
// apply to both sides alike; the sides alternate, and the outputs are compared once.
//   tiff_bench            (BENCH_RUNS=n sets the runs, BENCH_ROWS=text picks rows)
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/jpeg_decoder.h"
#include "formats/tiff_decoder.h"
#include "kernel_level.h"
#include "memory_policy.h"
#include "side_by_side.h"

namespace {

constexpr int kRuns = 7;
constexpr double kGoal = 1.2;
constexpr const char* kWallpapers = "/usr/share/wallpapers/";
// The pictures, by wallpaper name, and the rows of their strips; the first also gives the fax
// pages. Strips of more rows hold more deflate blocks: every block but a strip's last costs the
// zlib-alike walk.
struct PictureSource {
    const char* name;
    uint32_t rowsPerStrip;
};
constexpr PictureSource kPictures[] = {{"Flow", 8}, {"SafeLanding", 16}};

// A TIFF held in memory, for libtiff's client procedures.
struct Memory {
    std::vector<uint8_t> bytes;
    toff_t at = 0;
};

tsize_t readMemory(thandle_t h, tdata_t out, tsize_t n) {
    auto* m = static_cast<Memory*>(h);
    const auto count = static_cast<tsize_t>(std::min<toff_t>(
        static_cast<toff_t>(n), m->bytes.size() - std::min(m->at, m->bytes.size())));
    std::memcpy(out, m->bytes.data() + m->at, static_cast<size_t>(count));
    m->at += static_cast<toff_t>(count);
    return count;
}
tsize_t writeMemory(thandle_t h, tdata_t in, tsize_t n) {
    auto* m = static_cast<Memory*>(h);
    if (m->at + static_cast<toff_t>(n) > m->bytes.size()) m->bytes.resize(m->at + n);
    std::memcpy(m->bytes.data() + m->at, in, static_cast<size_t>(n));
    m->at += static_cast<toff_t>(n);
    return n;
}
toff_t seekMemory(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<Memory*>(h);
    if (whence == SEEK_SET) m->at = off;
    if (whence == SEEK_CUR) m->at += off;
    if (whence == SEEK_END) m->at = m->bytes.size() + off;
    return m->at;
}
int closeMemory(thandle_t) {
    return 0;
}
toff_t sizeMemory(thandle_t h) {
    return static_cast<Memory*>(h)->bytes.size();
}
int mapMemory(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void unmapMemory(thandle_t, tdata_t, toff_t) {}

TIFF* openMemory(Memory& m, const char* mode) {
    m.at = 0;
    return TIFFClientOpen("memory", mode, &m, readMemory, writeMemory, seekMemory, closeMemory,
                          sizeMemory, mapMemory, unmapMemory);
}

std::vector<uint8_t> writeTiff(const codec::Image& image, uint16_t compression, uint16_t predictor,
                               uint32_t rowsPerStrip) {
    Memory m;
    TIFF* tif = openMemory(m, "w");
    const auto w = static_cast<uint32_t>(image.width());
    const auto h = static_cast<uint32_t>(image.height());
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (predictor != 1) TIFFSetField(tif, TIFFTAG_PREDICTOR, predictor);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    const auto pixels = image.toUint8List();
    // libtiff's predictor differences the row it is given in place: hand it a copy, so that the
    // picture stays as decoded for the files and the fax pages made after this one.
    std::vector<uint8_t> row(size_t{w} * 3);
    for (uint32_t y = 0; y < h; ++y) {
        std::copy_n(pixels.data() + size_t{y} * row.size(), row.size(), row.data());
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFClose(tif);
    return m.bytes;
}

// A decode's output in new, uninitialised memory, as a caller of libtiff would allocate it.
struct Pixels {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;

    bool operator==(const Pixels& other) const {
        return size == other.size && std::equal(bytes.get(), bytes.get() + size, other.bytes.get());
    }
};

// libtiff inflates whole strips with libdeflate; withZlib makes it use zlib.
bool libtiffDecode(Memory& m, Pixels& pixels, bool withZlib) {
    TIFF* tif = openMemory(m, "rm");
    if (tif == nullptr) return false;
    if (withZlib) TIFFSetField(tif, TIFFTAG_DEFLATE_SUBCODEC, DEFLATE_SUBCODEC_ZLIB);
    uint32_t h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    pixels.size = static_cast<size_t>(TIFFScanlineSize(tif)) * h;
    pixels.bytes.reset(new uint8_t[pixels.size]);
    const tsize_t stripSize = TIFFStripSize(tif);
    size_t at = 0;
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
        const tsize_t got = TIFFReadEncodedStrip(tif, s, pixels.bytes.get() + at,
                                                 std::min<tsize_t>(stripSize, pixels.size - at));
        if (got < 0) break;
        at += static_cast<size_t>(got);
    }
    TIFFClose(tif);
    return true;
}

bool samePixels(const std::optional<codec::Image>& image, const Pixels& pixels) {
    if (!image) return false;
    const auto ours = image->toUint8List();
    return ours.size() == pixels.size && std::equal(ours.begin(), ours.end(), pixels.bytes.get());
}

// A 1728 x 2200 bilevel page (1 for black) sampled from the picture's grey.
std::vector<uint8_t> faxPage(const codec::Image& image, bool dither, uint32_t w, uint32_t h) {
    static constexpr int kBayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const uint32_t stride = (w + 7) / 8;
    std::vector<uint8_t> rows(size_t{stride} * h, 0);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const codec::Pixel p = image.getPixel(static_cast<int>(x * image.width() / w),
                                                  static_cast<int>(y * image.height() / h));
            const double grey = (p.r() * 299 + p.g() * 587 + p.b() * 114) / 1000.0;
            const double level = dither ? (kBayer[y % 4][x % 4] + 0.5) * 16 : 128;
            if (grey < level)
                rows[size_t{y} * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return rows;
}

std::vector<uint8_t> writeFaxTiff(const std::vector<uint8_t>& rows, uint32_t w, uint32_t h,
                                  uint16_t compression) {
    Memory m;
    TIFF* tif = openMemory(m, "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_CCITTFAX3) {
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
    const uint32_t stride = (w + 7) / 8;
    for (uint32_t y = 0; y < h; ++y) {
        TIFFWriteScanline(tif, const_cast<uint8_t*>(rows.data()) + size_t{y} * stride, y, 0);
    }
    TIFFClose(tif);
    return m.bytes;
}

// Ours stores white as 1 on a min-is-white page; libtiff gives the file's bits, 1 for black.
bool sameBilevel(const std::optional<codec::Image>& image, const Pixels& rows, uint32_t w,
                 uint32_t h) {
    const uint32_t stride = (w + 7) / 8;
    if (!image || image->width() != static_cast<int>(w) || image->height() != static_cast<int>(h) ||
        rows.size != size_t{stride} * h) {
        return false;
    }
    const auto last = static_cast<uint8_t>(0xFF00u >> (((w - 1) & 7) + 1));
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* ours = image->data()->row(static_cast<int>(y));
        for (uint32_t i = 0; i < stride; ++i) {
            const uint8_t mask = i + 1 == stride ? last : 0xFF;
            if (((ours[i] ^ 0xFF) & mask) != (rows.bytes[size_t{y} * stride + i] & mask))
                return false;
        }
    }
    return true;
}

// Times our decode of `file` against libtiff's (inflating with zlib or as Debian builds it),
// alternating the two; each side's last output stays in `image` and `pixels` for the check.
void timeBoth(Memory& file, bool withZlib, std::optional<codec::Image>& image, Pixels& pixels,
              bench::Timings& ours, bench::Timings& libtiff) {
    bench::alternate(
        bench::runCount(kRuns),
        [&] {
            image.reset();
            image = codec::TiffDecoder().decode(file.bytes);
        },
        [&] {
            pixels = {};
            libtiffDecode(file, pixels, withZlib);
        },
        ours, libtiff);
}

void faxRows(const codec::Image& source, bench::MemoryPolicy policy) {
    constexpr uint32_t w = 1728, h = 2200;
    struct Variant {
        const char* name;
        uint16_t compression;
    };
    for (const bool dither : {false, true}) {
        const std::vector<uint8_t> page = faxPage(source, dither, w, h);
        for (const Variant& v :
             {Variant{"T.4 2-D", COMPRESSION_CCITTFAX3}, Variant{"T.6", COMPRESSION_CCITTFAX4}}) {
            Memory file;
            file.bytes = writeFaxTiff(page, w, h, v.compression);
            char label[128];
            std::snprintf(label, sizeof label, "fax %s %s %ux%u, %.0f KB, %s",
                          dither ? "dithered" : "threshold", v.name, w, h,
                          static_cast<double>(file.bytes.size()) / 1e3, bench::toString(policy));
            if (!bench::rowSelected(label)) continue;
            std::optional<codec::Image> image;
            Pixels pixels;
            bench::Timings ours, libtiff;
            timeBoth(file, false, image, pixels, ours, libtiff);
            bench::printComparison(label, "libtiff", ours, libtiff, kGoal,
                                   sameBilevel(image, pixels, w, h));
        }
    }
}

// The wallpaper's 5120 x 2880 picture, decoded; nothing when the package is not installed.
std::optional<codec::Image> picture(const char* name) {
    const std::string path = std::string(kWallpapers) + name + "/contents/images/5120x2880.jpg";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::printf("%s: not found (Debian package plasma-workspace-wallpapers)\n", path.c_str());
        return std::nullopt;
    }
    const std::vector<uint8_t> jpeg{std::istreambuf_iterator<char>(in), {}};
    return codec::JpegDecoder().decode(jpeg);
}

struct Variant {
    const char* name;
    uint16_t compression;
    uint16_t predictor;
};

constexpr Variant kVariants[] = {{"LZW, predictor 2", COMPRESSION_LZW, 2},
                                 {"deflate", COMPRESSION_ADOBE_DEFLATE, 1},
                                 {"deflate, predictor 2", COMPRESSION_ADOBE_DEFLATE, 2}};

// One picture's files.
struct Picture {
    const char* name;
    codec::Image image;
    std::vector<Memory> files;
};

void pictureRows(Picture& picture, bench::MemoryPolicy policy) {
    for (size_t i = 0; i < picture.files.size(); ++i) {
        const Variant& v = kVariants[i];
        Memory& file = picture.files[i];
        char label[128];
        std::snprintf(label, sizeof label, "%s %s %dx%d, %.1f MB, %s", picture.name, v.name,
                      picture.image.width(), picture.image.height(),
                      static_cast<double>(file.bytes.size()) / 1e6, bench::toString(policy));
        const bool deflate = v.compression == COMPRESSION_ADOBE_DEFLATE;
        // Deflate runs twice: against libtiff as Debian builds it (inflating with
        // libdeflate) and against libtiff inflating with zlib.
        const std::string mainLabel =
            deflate ? std::string(label) + ": libtiff with libdeflate" : label;
        const std::string zlibLabel = std::string(label) + ": libtiff with zlib";
        std::optional<codec::Image> image;
        // One row against libtiff, inflating with zlib or as Debian builds it.
        const auto compare = [&](const std::string& row, bool withZlib, double goal) {
            Pixels pixels;
            bench::Timings ours, libtiff;
            timeBoth(file, withZlib, image, pixels, ours, libtiff);
            bench::printComparison(row, "libtiff", ours, libtiff, goal, samePixels(image, pixels));
        };
        if (bench::rowSelected(mainLabel)) compare(mainLabel, false, kGoal);
        if (deflate && bench::rowSelected(zlibLabel)) compare(zlibLabel, true, bench::kNoGoal);
    }
}

}  // namespace

int main() {
    bench::printKernelLevel();
    TIFFSetWarningHandler(nullptr);
    std::vector<Picture> pictures;
    for (const auto& [name, rowsPerStrip] : kPictures) {
        std::optional<codec::Image> image = picture(name);
        if (!image) continue;
        Picture& p = pictures.emplace_back(Picture{name, std::move(*image), {}});
        for (const Variant& v : kVariants) {
            p.files.push_back({writeTiff(p.image, v.compression, v.predictor, rowsPerStrip)});
        }
    }
    if (pictures.empty()) return 0;
    bench::printLegend(bench::runCount(kRuns));
    for (const bench::MemoryPolicy policy :
         {bench::MemoryPolicy::warm, bench::MemoryPolicy::fresh}) {
        bench::setMemoryPolicy(policy);
        for (Picture& p : pictures) pictureRows(p, policy);
        faxRows(pictures.front().image, policy);
    }
    return 0;
}
