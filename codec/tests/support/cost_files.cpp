#include "support/cost_files.h"

#include <stdexcept>
#include <utility>

#include "bmp/bmp_test_util.h"
#include "exr/exr_test_util.h"
#include "jpeg/jpeg_test_files.h"
#include "png/png_test_util.h"
#include "tga/tga_test_util.h"

namespace codec::test {
namespace {

using Bytes = std::vector<uint8_t>;

void append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// SOI, a quantisation table of ones and the frame header; the Huffman tables follow.
Bytes jpegStart(uint8_t frameMarker, const Bytes& frame) {
    Bytes out = {0xFF, 0xD8};
    Bytes table = {0};
    table.resize(65, 1);
    append(out, testing::segment(0xDB, table));
    append(out, testing::segment(frameMarker, frame));
    // A DC and an AC table, each one code of one bit for the symbol 0.
    Bytes huffman;
    for (const uint8_t tableClass : {0x00, 0x10}) {
        huffman.push_back(tableClass);
        huffman.push_back(1);
        huffman.resize(huffman.size() + 15, 0);
        huffman.push_back(0);
    }
    append(out, testing::segment(0xC4, huffman));
    return out;
}

const Bytes kJpegEnd = {0xFF, 0xD9};

// A baseline 16384 x 16384 YCbCr 4:2:0 frame and two scans of four zero bytes each.
Bytes jpegBaselineEmptyScans() {
    Bytes out = jpegStart(0xC0, {8, 0x40, 0, 0x40, 0, 3, 1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0});
    for (int scan = 0; scan < 2; ++scan) {
        append(out, testing::segment(0xDA, {3, 1, 0, 2, 0, 3, 0, 0, 63, 0}));
        append(out, Bytes(4, 0));
    }
    append(out, kJpegEnd);
    return out;
}

// A progressive 16384 x 16384 grey frame and 1000 DC scans, the first of two zero bytes, the
// others of none.
Bytes jpegProgressiveEmptyScans() {
    Bytes out = jpegStart(0xC2, {8, 0x40, 0, 0x40, 0, 1, 1, 0x11, 0});
    for (int scan = 0; scan < 1000; ++scan) {
        append(out, testing::segment(0xDA, {1, 1, 0, 0, 0, 0}));
        if (scan == 0) append(out, Bytes(2, 0));
    }
    append(out, kJpegEnd);
    return out;
}

// A 16384 x 16384 16-bit RGBA header, then an IEND that claims 9 bytes where the file ends.
Bytes pngHeaderOnly() {
    Bytes out =
        testing::pngFile({testing::pngChunk("IHDR", testing::ihdrData(16384, 16384, 16, 6))});
    append(out, {0, 0, 0, 9, 'I', 'E', 'N', 'D'});
    return out;
}

// A 2048 x 1024 canvas of transparent black, then 127 frames of one red pixel along the top row,
// a tenth of a second each.
Bytes apngTinyFrames() {
    std::vector<testing::RgbaFrame> frames = {
        {{2048, 1024, 0, 0, 1, 10}, Bytes(size_t{2048} * 1024 * 4, 0)}};
    for (uint32_t x = 1; x < 128; ++x) frames.push_back({{1, 1, x, 0, 1, 10}, {0xFF, 0, 0, 0xFF}});
    return testing::rgbaApng(2048, 1024, frames);
}

// 16384 x 16384 true colour at 32 bits with 8 of alpha, bottom row first.
testing::TgaHeader tgaHuge(int type) {
    return testing::trueColour(type, 32, 8, 16384, 16384);
}

// A two-colour 8-bit RLE bitmap: a run of 16 of colour 1, then the end of the bitmap.
Bytes bmpRle8() {
    testing::DibHeader h;
    h.width = 16384;
    h.height = 16384;
    h.bitsPerPixel = 8;
    h.compression = 1;
    h.colorCount = 2;
    h.imageSize = 4;
    return testing::bmpFile(h, {0x000000, 0xFFFFFF}, {16, 1, 0, 1});
}

// The TIFF and OpenEXR files are laid out here rather than with TiffFile and ExrFileSpec, which
// order values and attributes otherwise: these files keep the bytes they were published with.
struct TiffEntry {
    uint16_t tag;
    uint16_t type;  // 3 short, 4 long
    uint32_t count;
    uint32_t value;  // the value itself, or the offset of the values where they pass 4 bytes
};

// Where what follows a directory of that many entries at offset 8 starts.
uint32_t tiffTailAt(size_t entries) {
    return static_cast<uint32_t>(8 + 2 + 12 * entries + 4);
}

// A little-endian TIFF of one directory at offset 8 and then `tail`, which the entries' offsets
// point into.
Bytes tiffFile(const std::vector<TiffEntry>& entries, const Bytes& tail) {
    LeWriter w;
    w.u8('I').u8('I').u16(42).u32(8).u16(static_cast<uint32_t>(entries.size()));
    for (const TiffEntry& e : entries) {
        w.u16(e.tag).u16(e.type).u32(e.count);
        if (e.type == 3 && e.count == 1) {
            w.u16(e.value).u16(0);
        } else {
            w.u32(e.value);
        }
    }
    w.u32(0).raw(tail);
    return w.bytes;
}

// 20000 x 13000 RGB in one uncompressed strip that holds 100 bytes.
Bytes tiffUncompressedShortStrip() {
    const uint32_t strip = tiffTailAt(9);
    return tiffFile({{256, 4, 1, 20000},
                     {257, 4, 1, 13000},
                     {258, 3, 1, 8},
                     {259, 3, 1, 1},
                     {262, 3, 1, 2},
                     {273, 4, 1, strip},
                     {277, 3, 1, 3},
                     {278, 4, 1, 13000},
                     {279, 4, 1, 100}},
                    Bytes(100, 0x80));
}

// 8192 x 8192 of four 64-bit float samples (RGB and unassociated alpha) in one strip of 8 bytes:
// the bits per sample, the strip and the sample formats follow the directory in that order.
Bytes tiffFloat64OneStrip() {
    const uint32_t bits = tiffTailAt(13);
    const uint32_t strip = bits + 8;
    const uint32_t formats = strip + 8;
    LeWriter tail;
    for (int i = 0; i < 4; ++i) tail.u16(64);
    tail.u64(0);
    for (int i = 0; i < 4; ++i) tail.u16(3);
    return tiffFile({{256, 4, 1, 8192},
                     {257, 4, 1, 8192},
                     {258, 3, 4, bits},
                     {259, 3, 1, 1},
                     {262, 3, 1, 2},
                     {273, 4, 1, strip},
                     {277, 3, 1, 4},
                     {278, 4, 1, 8192},
                     {279, 4, 1, 8},
                     {284, 3, 1, 1},
                     {296, 3, 1, 1},
                     {338, 3, 1, 2},
                     {339, 3, 4, formats}},
                    tail.bytes);
}

// A tiled 8192 x 8192 OpenEXR of four float channels, uncompressed, whose one tile is the whole
// image and holds no bytes.
Bytes exrOneEmptyTile() {
    LeWriter w;
    w.u32(20000630).u32(0x202);  // version 2, tiled
    const auto attribute = [&](const std::string& name, const std::string& type, const Bytes& v) {
        w.str(name).str(type).u32(static_cast<uint32_t>(v.size())).raw(v);
    };
    LeWriter channels;
    for (const char* name : {"A", "B", "G", "R"}) channels.str(name).u32(2).u32(0).u32(1).u32(1);
    channels.u8(0);
    LeWriter window;
    window.u32(0).u32(0).u32(8191).u32(8191);
    const Bytes one = LeWriter().u32(0x3F800000).bytes;
    attribute("channels", "chlist", channels.bytes);
    attribute("compression", "compression", {0});
    attribute("dataWindow", "box2i", window.bytes);
    attribute("displayWindow", "box2i", window.bytes);
    attribute("lineOrder", "lineOrder", {0});
    attribute("pixelAspectRatio", "float", one);
    attribute("screenWindowCenter", "v2f", Bytes(8, 0));
    attribute("screenWindowWidth", "float", one);
    attribute("tiles", "tiledesc", LeWriter().u32(8192).u32(8192).u8(0).bytes);
    w.u8(0);
    w.u64(w.size() + 8);                   // the offset table's one entry
    w.u32(0).u32(0).u32(0).u32(0).u32(0);  // tile (0, 0) at level (0, 0), of 0 bytes
    return w.bytes;
}

}  // namespace

std::vector<CostFile> costFiles() {
    return {
        {"png-header-only-16384.png", pngHeaderOnly()},
        {"jpeg-baseline-empty-scans-16384.jpg", jpegBaselineEmptyScans()},
        {"jpeg-progressive-1000-empty-scans.jpg", jpegProgressiveEmptyScans()},
        {"apng-128-tiny-frames.png", apngTinyFrames()},
        {"tga-raw-16384-16-bytes.tga", testing::tgaFile(tgaHuge(2), {}, Bytes(16, 0x10))},
        {"tga-rle-16384-one-packet.tga",
         testing::tgaFile(tgaHuge(10), {}, {0xFF, 0x20, 0x40, 0x60, 0xFF})},
        {"bmp-rle8-16384-four-bytes.bmp", bmpRle8()},
        {"tiff-uncompressed-20000x13000-100-bytes.tif", tiffUncompressedShortStrip()},
        {"tiff-float64-8192-one-strip.tif", tiffFloat64OneStrip()},
        {"exr-one-tile-8192-no-data.exr", exrOneEmptyTile()},
    };
}

std::vector<uint8_t> costFile(const std::string& name) {
    for (CostFile& file : costFiles()) {
        if (file.name == name) return std::move(file.bytes);
    }
    throw std::out_of_range("no costly file named " + name);
}

}  // namespace codec::test
