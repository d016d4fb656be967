#include <gtest/gtest.h>

#include <zlib.h>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "exif/exif_data.h"
#include "formats/jpeg/jpeg_encoder.h"
#include "formats/tiff/tiff_image.h"
#include "formats/tiff/tiff_lzw_decoder.h"
#include "formats/tiff/tiff_predictor.h"
#include "formats/tiff/tiff_samples.h"
#include "formats/tiff_decoder.h"
#include "support/kernel_sets.h"
#include "tiff/fax_bits.h"
#include "tiff/tiff_test_file.h"
#include "util/image_exception.h"

// Pages are described by designated initialisers that name only what differs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;
using test::TiffFile;
using Entry = TiffFile::Entry;

constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;

// One page of one strip: the entries a page needs, then `extra` (which may replace them).
struct Page {
    uint32_t width = 2;
    uint32_t height = 2;
    uint32_t samples = 1;
    uint32_t bits = 8;
    uint32_t photometric = 1;
    uint32_t compression = 1;
    std::vector<Entry> extra;
};

std::vector<Entry> entries(const Page& p, uint32_t offset, uint32_t count) {
    std::vector<Entry> e = {
        {256, kLong, {p.width}},        {257, kLong, {p.height}},       {258, kShort, {p.bits}},
        {259, kShort, {p.compression}}, {262, kShort, {p.photometric}}, {273, kLong, {offset}},
        {277, kShort, {p.samples}},     {279, kLong, {count}},
    };
    for (const Entry& x : p.extra) {
        std::erase_if(e, [&](const Entry& y) { return y.tag == x.tag; });
        e.push_back(x);
    }
    std::sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    return e;
}

Bytes onePage(const Page& p, const Bytes& data, bool bigEndian = false) {
    TiffFile f(bigEndian);
    const uint32_t at = f.addData(data);
    f.addDirectory(entries(p, at, static_cast<uint32_t>(data.size())));
    return f.bytes();
}

Bytes zlib(const Bytes& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    compress(out.data(), &size, data.data(), static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
}

// 9-bit codes, most significant bit first.
Bytes lzwCodes(const std::vector<int>& codes) {
    Bytes out;
    uint32_t buffer = 0;
    int bits = 0;
    for (int c : codes) {
        buffer = (buffer << 9) | static_cast<uint32_t>(c);
        bits += 9;
        while (bits >= 8) {
            out.push_back(static_cast<uint8_t>(buffer >> (bits - 8)));
            bits -= 8;
        }
    }
    if (bits > 0) out.push_back(static_cast<uint8_t>(buffer << (8 - bits)));
    return out;
}

std::vector<double> channels(const Image& image) {
    std::vector<double> out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Pixel p = image.getPixel(x, y);
            for (int c = 0; c < p.length(); ++c) out.push_back(p[c]);
        }
    }
    return out;
}

Image decodeOne(const Bytes& bytes) {
    auto image = TiffDecoder().decode(bytes);
    if (!image) throw std::runtime_error("no image");
    return *image;
}

Entry extraSamples(std::vector<uint32_t> kinds) {
    return {338, kShort, std::move(kinds)};
}

TEST(TiffDecoder, SampleLayouts) {
    const Entry predictor2 = {317, kShort, {2}};
    // Grey samples 10, 20, 30, 40 (2 x 2), each with a further sample 99, 98...
    const Bytes greyPairs = {10, 99, 20, 98, 30, 97, 40, 96};
    // and two pixels of three samples.
    const Bytes greyTriples = {10, 99, 1, 20, 98, 2};
    struct Case {
        const char* name;
        Page page;
        Bytes data;
        bool bigEndian;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"white is zero", {.photometric = 0}, {0, 255, 10, 200}, false, {255, 0, 245, 55}},
        {"16-bit big-endian",
         {.bits = 16},
         {1, 0, 0, 2, 0xFF, 0xFE, 0, 0},
         true,
         {256, 2, 65534, 0}},
        {"16-bit predictor after deflate",
         {.bits = 16, .compression = 8, .extra = {predictor2}},
         zlib({0x03, 0xE8, 0x01, 0x2C, 0x00, 0x05, 0xFF, 0xFF}),
         true,
         {1000, 1300, 5, 4}},
        {"8-bit predictor after PackBits",
         {.width = 4, .height = 1, .compression = 32773, .extra = {predictor2}},
         {0xFD, 10},
         false,
         {10, 20, 30, 40}},
        {"32-bit predictor after deflate",
         {.width = 2, .height = 1, .bits = 32, .compression = 8, .extra = {predictor2}},
         zlib({0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0}),
         false,
         {4294967295.0, 1}},
        {"half grey and alpha",
         {.width = 1, .height = 1, .samples = 2, .bits = 16, .extra = {{339, kShort, {3}}}},
         {0x00, 0x3C, 0x00, 0x38},
         false,
         {1.0, 0.5}},
        {"signed 8-bit",
         {.width = 2, .height = 1, .extra = {{339, kShort, {2}}}},
         {0xFF, 0x7F},
         false,
         {-1, 127}},
        {"cmyk",
         {.width = 1, .height = 1, .samples = 4, .photometric = 5},
         {0, 255, 51, 102},
         false,
         {153, 0, 122}},
        {"cmyk 16-bit inks",
         {.width = 1, .height = 1, .samples = 4, .bits = 16, .photometric = 5},
         {0, 0, 0xFF, 0xFF, 0, 0, 0, 0x80},
         false,
         {32767, 0, 32767}},
        {"cmyk with alpha",
         {.width = 1, .height = 1, .samples = 5, .photometric = 5},
         {0, 0, 0, 0, 77},
         false,
         {255, 255, 255, 77}},
        // Pixels of more samples than their colours, at every count: the colours, then alpha
        // when it is the only further sample (whatever ExtraSamples says) or when the first
        // ExtraSamples value names it, the rest passed over, so that every pixel starts at its
        // own samples.
        {"grey and an unspecified sample",
         {.samples = 2, .extra = {extraSamples({0})}},
         greyPairs,
         false,
         {10, 99, 20, 98, 30, 97, 40, 96}},
        {"grey and associated alpha",
         {.width = 2, .height = 1, .samples = 2, .extra = {extraSamples({1})}},
         {64, 128, 200, 255},
         false,
         {128, 128, 200, 255}},
        {"grey and alpha",
         {.samples = 2, .extra = {extraSamples({2})}},
         greyPairs,
         false,
         {10, 99, 20, 98, 30, 97, 40, 96}},
        {"grey and alpha without ExtraSamples",
         {.samples = 2},
         greyPairs,
         false,
         {10, 99, 20, 98, 30, 97, 40, 96}},
        {"white is zero and an unspecified sample",
         {.samples = 2, .photometric = 0, .extra = {extraSamples({0})}},
         greyPairs,
         false,
         {245, 99, 235, 98, 225, 97, 215, 96}},
        {"white is zero and alpha",
         {.samples = 2, .photometric = 0, .extra = {extraSamples({2})}},
         greyPairs,
         false,
         {245, 99, 235, 98, 225, 97, 215, 96}},
        {"white is zero and alpha without ExtraSamples",
         {.samples = 2, .photometric = 0},
         greyPairs,
         false,
         {245, 99, 235, 98, 225, 97, 215, 96}},
        {"grey and two unspecified samples",
         {.width = 2, .height = 1, .samples = 3, .extra = {extraSamples({0, 0})}},
         greyTriples,
         false,
         {10, 20}},
        {"white is zero and two unspecified samples",
         {.width = 2, .height = 1, .samples = 3, .photometric = 0, .extra = {extraSamples({0, 0})}},
         greyTriples,
         false,
         {245, 235}},
        {"grey, alpha and an unspecified sample",
         {.width = 2, .height = 1, .samples = 3, .extra = {extraSamples({2, 0})}},
         greyTriples,
         false,
         {10, 99, 20, 98}},
        {"grey, associated alpha and an unspecified sample",
         {.width = 2, .height = 1, .samples = 3, .extra = {extraSamples({1, 0})}},
         {64, 128, 7, 200, 255, 7},
         false,
         {128, 128, 200, 255}},
        {"grey, an unspecified sample, then alpha",
         {.width = 2, .height = 1, .samples = 3, .extra = {extraSamples({0, 2})}},
         greyTriples,
         false,
         {10, 20}},
        {"grey and two samples without ExtraSamples",
         {.width = 2, .height = 1, .samples = 3},
         greyTriples,
         false,
         {10, 20}},
        {"white is zero, alpha and an unspecified sample",
         {.width = 2, .height = 1, .samples = 3, .photometric = 0, .extra = {extraSamples({2, 0})}},
         greyTriples,
         false,
         {245, 99, 235, 98}},
        {"grey, alpha and two unspecified samples",
         {.width = 2, .height = 1, .samples = 4, .extra = {extraSamples({2, 0, 0})}},
         {10, 99, 1, 2, 20, 98, 3, 4},
         false,
         {10, 99, 20, 98}},
        {"grey and three samples without ExtraSamples",
         {.width = 2, .height = 1, .samples = 4},
         {10, 99, 1, 2, 20, 98, 3, 4},
         false,
         {10, 20}},
        {"rgb and an unspecified sample of zeros",
         {.width = 2, .height = 1, .samples = 4, .photometric = 2, .extra = {extraSamples({0})}},
         {1, 2, 3, 0, 4, 5, 6, 0},
         false,
         {1, 2, 3, 0, 4, 5, 6, 0}},
        {"rgb and an unspecified sample that masks alternate columns",
         {.width = 4, .height = 1, .samples = 4, .photometric = 2, .extra = {extraSamples({0})}},
         {1, 2, 3, 0, 4, 5, 6, 255, 7, 8, 9, 0, 10, 11, 12, 255},
         false,
         {1, 2, 3, 0, 4, 5, 6, 255, 7, 8, 9, 0, 10, 11, 12, 255}},
        {"rgb and alpha without ExtraSamples",
         {.width = 2, .height = 1, .samples = 4, .photometric = 2},
         {1, 2, 3, 0, 4, 5, 6, 255},
         false,
         {1, 2, 3, 0, 4, 5, 6, 255}},
        {"cmyk and an unspecified sample",
         {.width = 1, .height = 1, .samples = 5, .photometric = 5, .extra = {extraSamples({0})}},
         {0, 0, 0, 0, 77},
         false,
         {255, 255, 255, 77}},
        // Inks premultiplied by alpha are divided back before they become RGB: 100 % black
        // at half alpha, not 1 % black.
        {"cmyk and associated alpha at half transparency",
         {.width = 2, .height = 1, .samples = 5, .photometric = 5, .extra = {extraSamples({1})}},
         {0, 0, 0, 128, 128, 0, 64, 0, 0, 255},
         false,
         {0, 0, 0, 128, 255, 191, 255, 255}},
        {"cmyk 16-bit and associated alpha",
         {.width = 1,
          .height = 1,
          .samples = 5,
          .bits = 16,
          .photometric = 5,
          .extra = {extraSamples({1})}},
         {0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0x80},
         false,
         {0, 0, 0, 32768}},
        {"grey and five unspecified samples",
         {.width = 2, .height = 1, .samples = 6, .extra = {{338, kShort, {0, 0, 0, 0, 0}}}},
         {10, 1, 2, 3, 4, 5, 20, 6, 7, 8, 9, 11},
         false,
         {10, 20}},
        {"white is zero with alpha and three more samples",
         {.width = 2,
          .height = 1,
          .samples = 5,
          .photometric = 0,
          .extra = {{338, kShort, {2, 0, 0, 0}}}},
         {0, 128, 1, 1, 1, 255, 64, 1, 1, 1},
         false,
         {255, 128, 0, 64}},
        {"rgb with associated alpha and two more samples",
         {.width = 2,
          .height = 1,
          .samples = 6,
          .photometric = 2,
          .extra = {{338, kShort, {1, 0, 0}}}},
         {1, 2, 3, 255, 9, 9, 50, 25, 0, 100, 9, 9},
         false,
         {1, 2, 3, 255, 128, 64, 0, 100}},
        {"float grey and four samples",
         {.width = 2, .height = 1, .samples = 5, .bits = 32, .extra = {{339, kShort, {3}}}},
         {0, 0, 0,    0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F,
          0, 0, 0x80, 0x3E, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F},
         false,
         {0.5, 0.25}},
        {"cmyk and two unspecified samples",
         {.width = 2,
          .height = 1,
          .samples = 6,
          .photometric = 5,
          .extra = {{338, kShort, {0, 0}}}},
         {0, 255, 51, 102, 7, 7, 0, 0, 0, 0, 7, 7},
         false,
         {153, 0, 122, 255, 255, 255}},
        {"old-style LZW leaves the strip 0",
         {.compression = 5},
         {0x00, 0x01, 0x80, 0x20},
         false,
         {0, 0, 0, 0}},
        {"LZW with a code being defined",
         {.width = 3, .height = 1, .compression = 5},
         lzwCodes({256, 65, 258, 257}),
         false,
         {65, 65, 65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(channels(decodeOne(onePage(c.page, c.data, c.bigEndian))), c.expected);
    }

    // A strip cut by the end of the file fails before its page is made, whether the cut
    // falls between pixels or inside one.
    const Page rgb = {.width = 2, .height = 2, .samples = 3, .photometric = 2};
    const size_t dataAt = onePage(rgb, {}).size();
    TiffFile f;
    f.addDirectory(entries(rgb, static_cast<uint32_t>(dataAt), 12));
    f.addData({1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_THROW(decodeOne(f.bytes()), ImageException);
    f.bytes().pop_back();
    EXPECT_THROW(decodeOne(f.bytes()), ImageException);
}

// Deflate strips go straight into a page that starts unwritten; a stream that ends before its
// strip's last row leaves the rest of the strip 0, after memory of other bytes was freed.
TEST(TiffDecoder, ShortDeflateStripsLeaveTheirRestZero) {
    constexpr uint32_t kWidth = 40, kHeight = 6;
    const Entry predictor2 = {317, kShort, {2}};
    struct Case {
        const char* name;
        uint32_t samples;
        std::vector<Entry> extra;             // the predictor, or none
        std::vector<uint32_t> rowsPerStream;  // rows each strip's stream holds, of 3 per strip
        std::vector<uint32_t> pixelsPast;     // and pixels of the row after them
    };
    const Case cases[] = {
        {"grey", 1, {}, {1, 3}, {0, 0}},
        {"grey, predictor 2", 1, {predictor2}, {2, 0}, {0, 7}},
        {"RGB", 3, {}, {3, 1}, {0, 5}},
        {"RGB, predictor 2", 3, {predictor2}, {0, 2}, {11, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t rowBytes = size_t{kWidth} * c.samples;
        TiffFile f;
        std::vector<uint32_t> offsets, counts;
        std::vector<double> expected;
        for (size_t strip = 0; strip < 2; ++strip) {
            Bytes rows(c.rowsPerStream[strip] * rowBytes + c.pixelsPast[strip] * c.samples);
            for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 7 + 1);
            const Bytes z = zlib(rows);
            offsets.push_back(f.addData(z));
            counts.push_back(static_cast<uint32_t>(z.size()));
            // The rest of the strip is 0 before the predictor runs over it.
            rows.resize(3 * rowBytes);
            if (!c.extra.empty()) {
                undoHorizontalPredictor(rows, {kWidth, static_cast<int>(c.samples), 1});
            }
            expected.insert(expected.end(), rows.begin(), rows.end());
        }
        Page page{.width = kWidth,
                  .height = kHeight,
                  .samples = c.samples,
                  .photometric = c.samples == 3 ? 2u : 1u,
                  .compression = 8,
                  .extra = c.extra};
        page.extra.push_back({273, kLong, offsets});
        page.extra.push_back({279, kLong, counts});
        page.extra.push_back({278, kLong, {3}});
        f.addDirectory(entries(page, 0, 0));
        // Freed memory of the page's size, not zero, for the page to be made from.
        auto* junk = new std::vector<uint8_t>(kHeight * rowBytes, 0xAB);
        delete junk;
        EXPECT_EQ(channels(decodeOne(f.bytes())), expected);
    }
}

TEST(TiffDecoder, Bilevel) {
    struct Case {
        const char* name;
        uint32_t photometric;
        uint32_t compression;
        Bytes data;
        std::vector<double> expected;
        uint32_t width = 10;
    };
    // Rows of 10 pixels in two bytes each; the 6 bits after a row are not read.
    const Bytes rows = {0xA0, 0xFF, 0xFF, 0x00};
    const std::vector<double> bits = {1, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0};
    std::vector<double> swapped;
    for (double b : bits) swapped.push_back(1 - b);
    // The same rows in the fax codings, which write black as 1: runs W0 B1 W1 B1 W5 B2 and
    // W0 B8 W2; in T.6 horizontal, horizontal, vertical -2 and 0, then vertical 0, pass and
    // horizontal against row 0.
    const std::string row0 = test::faxRow({0, 1, 1, 1, 5, 2});
    const std::string row1 = test::faxRow({0, 8, 2});
    const std::string eol = "000000000001";
    const std::string t6 = "001" + test::faxRow({0, 1}) + "001" + test::faxRow({1, 1}) + "000010" +
                           "1" + "1" + "0001" + "001" + test::faxRun(false, 6) +
                           test::faxRun(true, 2);
    // Rows of 70 pixels, 8 whole bytes and 6 bits: runs W3 B60 W7 and W0 B1 W68 B1, stored as
    // they are (1 for black) and in modified Huffman (each row starting on a byte).
    const std::vector<std::vector<int>> wideRuns = {{3, 60, 7}, {0, 1, 68, 1}};
    std::vector<double> wideBlack;
    Bytes wideStored;
    std::string wideMh;
    for (const auto& runs : wideRuns) {
        const size_t first = wideBlack.size();
        for (size_t i = 0; i < runs.size(); ++i) wideBlack.insert(wideBlack.end(), runs[i], i % 2);
        for (int x = 0; x < 70; ++x) {
            if (x % 8 == 0) wideStored.push_back(0);
            if (wideBlack[first + x] != 0)
                wideStored.back() |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        wideMh += test::faxRow(runs);
        wideMh.resize((wideMh.size() + 7) / 8 * 8, '0');
    }
    std::vector<double> wideWhite;
    for (double b : wideBlack) wideWhite.push_back(1 - b);
    const Case cases[] = {
        {"black is zero", 1, 1, rows, bits},
        {"white is zero", 0, 1, rows, swapped},
        {"deflate", 1, 8, zlib(rows), bits},
        {"PackBits", 1, 32773, {0x03, 0xA0, 0xFF, 0xFF, 0x00}, bits},
        {"modified Huffman", 0, 2, test::faxBits(row0 + "000000" + row1), swapped},
        {"T.4", 0, 3, test::faxBits(eol + row0 + eol + row1), swapped},
        {"T.6", 0, 4, test::faxBits(t6), swapped},
        // A fax strip that fails at once is white.
        {"T.4 without an end-of-line", 0, 3, Bytes(4), std::vector<double>(20, 1)},
        {"wide, black is zero", 1, 1, wideStored, wideBlack, 70},
        {"wide, white is zero", 0, 1, wideStored, wideWhite, 70},
        {"wide, modified Huffman, black is zero", 1, 2, test::faxBits(wideMh), wideBlack, 70},
        {"wide, modified Huffman, white is zero", 0, 2, test::faxBits(wideMh), wideWhite, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = decodeOne(onePage({.width = c.width,
                                               .height = 2,
                                               .bits = 1,
                                               .photometric = c.photometric,
                                               .compression = c.compression},
                                              c.data));
        EXPECT_EQ(image.format(), Format::uint1);
        EXPECT_EQ(channels(image), c.expected);
    }
}

TEST(TiffDecoder, BilevelTilesOffTheByteGrid) {
    // Tiles of 12 x 1 on a 20 x 1 page: the second tile starts inside a byte of the row, and
    // its last 4 columns lie past the page.
    const Bytes file = onePage({.width = 20,
                                .height = 1,
                                .bits = 1,
                                .extra = {{322, kLong, {12}},
                                          {323, kLong, {1}},
                                          {324, kLong, {8, 10}},
                                          {325, kLong, {2, 2}}}},
                               {0xA5, 0xC0, 0x3F, 0xF0});
    EXPECT_EQ(channels(decodeOne(file)),
              (std::vector<double>{1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
}

TEST(TiffDecoder, FaxTileWiderThanItsPage) {
    // A 16 x 256 page in one T.6 tile of 2^20 columns, white is zero: each row is 10 black
    // pixels, 3 white, 10 black, then white (row 0 in horizontal mode twice, then vertical mode
    // 0 at the end of the tile; the rows after it repeat it by vertical mode 0). Only the 16
    // columns inside the page are kept, the second black run cut at their end.
    std::string t6 = "001" + test::faxRow({0, 10}) + "001" + test::faxRow({3, 10}) + "1";
    for (int r = 1; r < 256; ++r) t6 += "11111";
    const Image image = decodeOne(onePage({.width = 16,
                                           .height = 256,
                                           .bits = 1,
                                           .photometric = 0,
                                           .compression = 4,
                                           .extra = {{322, kLong, {1u << 20}},
                                                     {323, kLong, {256}},
                                                     {324, kLong, {8}},
                                                     {325, kLong, {200}}}},
                                          test::faxBits(t6)));
    std::vector<double> expected;
    for (int r = 0; r < 256; ++r) {
        for (int x = 0; x < 16; ++x) expected.push_back(x >= 10 && x < 13 ? 1 : 0);
    }
    EXPECT_EQ(channels(image), expected);
}

TEST(TiffDecoder, FaxStripKeepsTheRowsBeforeItsDamage) {
    // Twenty rows of 10 pixels, white is zero: row 0 as in Bilevel, rows 1 to 9 repeat it by
    // vertical mode 0 at its six changes; row 10 gets its first pixel black, then seven 0
    // bits end the strip.
    std::string t6 = "001" + test::faxRow({0, 1}) + "001" + test::faxRow({1, 1}) + "000010" + "1";
    for (int r = 1; r < 10; ++r) t6 += "111111";
    t6 += "001" + test::faxRow({0, 1}) + "0000000";
    // The rows after the damage are white whichever way the page maps the bits; so is the
    // rest of the damaged row after its last complete run.
    for (const uint32_t photometric : {0u, 1u}) {
        SCOPED_TRACE(photometric == 0 ? "white is zero" : "black is zero");
        const Image image = decodeOne(onePage(
            {.width = 10, .height = 20, .bits = 1, .photometric = photometric, .compression = 4},
            test::faxBits(t6)));
        // A black run of the fax data, as the page maps it, and a white one.
        const double b = photometric == 0 ? 0 : 1;
        const double w = 1 - b;
        const std::vector<double> row0 = {b, w, b, w, w, w, w, w, b, b};
        std::vector<double> expected;
        for (int r = 0; r < 10; ++r) expected.insert(expected.end(), row0.begin(), row0.end());
        expected.push_back(b);
        expected.resize(200, 1);  // white on screen
        EXPECT_EQ(channels(image), expected);
    }
}

TEST(TiffDecoder, FailingPages) {
    struct Case {
        const char* name;
        Page page;
        Bytes data;
        std::string message;
    };
    const Case cases[] = {
        {"12-bit samples", {.bits = 12}, Bytes(8), "Unsupported bitsPerSample: 12"},
        {"4-bit grey", {.bits = 4}, Bytes(2), "Unsupported bitsPerSample: 4"},
        {"unknown compression", {.compression = 99}, Bytes(4), "Unsupported Compression Type: 99"},
        {"old-style LZW bilevel", {.bits = 1, .compression = 5}, {0x00, 0x01}, "Invalid LZW Data"},
        {"separate planes",
         {.samples = 3, .photometric = 2, .extra = {{284, kShort, {2}}}},
         Bytes(12),
         "Unsupported TIFF planar configuration: separate sample planes"},
        {"YCbCr samples",
         {.samples = 3, .photometric = 6},
         Bytes(12),
         "Unsupported TIFF photometric interpretation: YCbCr"},
        {"CIELab samples",
         {.samples = 3, .photometric = 8},
         Bytes(12),
         "Unsupported TIFF photometric interpretation: CIELab"},
        {"strip list too short",
         {.width = 2, .height = 4, .extra = {{278, kShort, {2}}}},
         Bytes(8),
         "Invalid image data: TIFF tile 1 outside its lists"},
        {"damaged deflate", {.compression = 8}, {0x78, 0x9C, 0xFF}, "inflate"},
        {"page over the limit",
         {.width = 65536, .height = 4097},
         Bytes(1),
         "Animation frames exceed the maximum of 268435456 pixels"},
        {"storage over the byte limit",
         {.width = 16384,
          .height = 16384,
          .samples = 4,
          .bits = 64,
          .photometric = 2,
          .extra = {{339, kShort, {3}}}},
         Bytes(8),
         "TIFF pages exceed the maximum of 4294967296 bytes"},
        // The strips' data is checked before the page is made: no 780 MB page for 100 bytes.
        {"strip shorter than its rows",
         {.width = 20000, .height = 13000, .samples = 3, .photometric = 2},
         Bytes(100),
         "TIFF strips end before the page's last row"},
        {"float strip shorter than its rows",
         {.width = 8192,
          .height = 8192,
          .samples = 4,
          .bits = 64,
          .photometric = 2,
          .extra = {{339, kShort, {3}}}},
         Bytes(8),
         "TIFF strips end before the page's last row"},
        {"PackBits strip that cannot expand to its rows",
         {.width = 4096, .height = 4096, .compression = 32773},
         {0x81, 0},
         "TIFF strips end before the page's last row"},
        {"LZW strip past the end of the file",
         {.width = 4096, .height = 4096, .compression = 5, .extra = {{273, kLong, {100000}}}},
         {},
         "TIFF page without data"},
        {"deflate strip of no bytes",
         {.width = 4096, .height = 4096, .compression = 8, .extra = {{279, kLong, {0}}}},
         {0x78, 0x9C},
         "TIFF page without data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            TiffDecoder().decode(onePage(c.page, c.data));
            ADD_FAILURE() << "decoded";
        } catch (const ImageException& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
        }
    }
}

// A later page that cannot be read is left out; a first one fails the file.
TEST(TiffDecoder, LaterPagesThatFailAreLeftOut) {
    TiffFile f;
    const uint32_t seven = f.addData({7});
    const uint32_t nine = f.addData({9});
    std::vector<Entry> withoutStrips = entries({.width = 1, .height = 1}, seven, 1);
    std::erase_if(withoutStrips, [](const Entry& e) { return e.tag == 273 || e.tag == 279; });
    const std::vector<Entry> pages[] = {
        entries({.width = 1, .height = 1}, seven, 1),
        withoutStrips,
        entries({.width = 1, .height = 1, .compression = 99}, seven, 1),
        entries({.width = 1, .height = 1, .bits = 12}, seven, 1),
        entries({.width = 1, .height = 1}, nine, 1),
    };
    for (const auto& page : pages) f.addDirectory(page);
    const Image image = decodeOne(f.bytes());
    ASSERT_EQ(image.numFrames(), 2);
    EXPECT_EQ(channels(image.frame(0)), std::vector<double>{7});
    EXPECT_EQ(channels(image.frame(1)), std::vector<double>{9});

    TiffFile firstFails;
    const uint32_t at = firstFails.addData({7});
    firstFails.addDirectory(withoutStrips);
    firstFails.addDirectory(entries({.width = 1, .height = 1}, at, 1));
    try {
        TiffDecoder().decode(firstFails.bytes());
        ADD_FAILURE() << "decoded";
    } catch (const ImageException& e) {
        EXPECT_STREQ(e.what(), "Invalid image data: TIFF page without strip or tile offsets");
    }
}

// Pages are taken while together they fit the pixel budget; the rest are left out. Only a first
// page past the limit on its own fails the file.
TEST(TiffDecoder, PagesPastThePixelBudgetAreLeftOut) {
    // White fax pages in T.6, as a scanner at 600 dpi writes them: every row one vertical code.
    auto whitePages = [](const std::vector<uint32_t>& heights) {
        constexpr uint32_t kWidth = 5000;
        TiffFile f;
        for (const uint32_t height : heights) {
            const Bytes rows(height / 8, 0xFF);
            const uint32_t at = f.addData(rows);
            f.addDirectory(entries(
                {.width = kWidth, .height = height, .bits = 1, .photometric = 0, .compression = 4},
                at, static_cast<uint32_t>(rows.size())));
        }
        return f.bytes();
    };
    // Nine pages of 5000 x 6000: eight of them fit 268435456 pixels.
    const Bytes nine = whitePages(std::vector<uint32_t>(9, 6000));
    EXPECT_LT(nine.size(), 10000u);
    const Image document = decodeOne(nine);
    ASSERT_EQ(document.numFrames(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(document.frame(i).width(), 5000);
        EXPECT_EQ(document.frame(i).height(), 6000);
        EXPECT_EQ(document.frame(i).getPixel(4999, 5999)[0], 1);  // white
    }
    // A page past what is left ends the document, though a smaller one follows.
    EXPECT_EQ(decodeOne(whitePages({6000, 53000, 8})).numFrames(), 1);
    // A first page past the limit fails the file whatever follows it.
    for (const std::vector<uint32_t>& heights :
         {std::vector<uint32_t>{53688}, std::vector<uint32_t>{53688, 8}}) {
        try {
            TiffDecoder().decode(whitePages(heights));
            ADD_FAILURE() << "decoded";
        } catch (const ImageException& e) {
            EXPECT_STREQ(e.what(), "Animation frames exceed the maximum of 268435456 pixels");
        }
    }
}

TEST(TiffDecoder, DirectoryChains) {
    auto chain = [](int pages, bool loop) {
        TiffFile f;
        const uint32_t at = f.addData({7});
        size_t link = 0;
        uint32_t first = 0;
        for (int i = 0; i < pages; ++i) {
            link = f.addDirectory(entries({.width = 1, .height = 1}, at, 1));
            if (i == 0) first = static_cast<uint32_t>(link - 2 - 8 * 12);
        }
        if (loop) f.setLink(link, first);
        return f.bytes();
    };
    EXPECT_EQ(decodeOne(chain(2, true)).numFrames(), 2);
    EXPECT_EQ(decodeOne(chain(1030, false)).numFrames(), 1024);
    // The limits set through the base: directories, and bytes of all pages.
    TiffDecoder limited;
    limited.limits.maxDirectories = 3;
    EXPECT_EQ(limited.decode(chain(5, false))->numFrames(), 3);
    // Pages past the byte limit are left out; a first page past it fails the file.
    limited.limits.maxImageBytes = 2;
    EXPECT_EQ(limited.decode(chain(5, false))->numFrames(), 2);
    EXPECT_THROW(limited.decode(onePage({.width = 3, .height = 1}, {1, 2, 3})), ImageException);

    // A next-directory offset cut off by the end of the file ends the chain.
    Bytes cut = onePage({}, {1, 2, 3, 4});
    cut.resize(cut.size() - 2);
    EXPECT_EQ(channels(decodeOne(cut)), (std::vector<double>{1, 2, 3, 4}));

    // A strip past the end of the file fails the page; a value past it makes the directory
    // unreadable, and with it the file no TIFF.
    EXPECT_THROW(decodeOne(onePage({.extra = {{273, kLong, {100000}}}}, {})), ImageException);
    Bytes farValue = onePage({.extra = {{273, kLong, {8, 8}}}}, {1, 2, 3, 4});
    EXPECT_FALSE(TiffDecoder().decode(Bytes(farValue.begin(), farValue.end() - 16)));
    // Tiles of width 0.
    EXPECT_FALSE(TiffDecoder().isValidFile(
        onePage({.extra = {{322, kLong, {0}}, {323, kLong, {16}}, {324, kLong, {8}}}}, {})));
}

TEST(TiffDecoder, MetadataOfTheFirstDirectory) {
    const Entry make = {271, 2, {'C', 'a', 'm', 0}};
    // XMP larger than one APP1 segment.
    Entry xmp = {700, 1, std::vector<uint32_t>(70000, 'x')};
    const Image image = decodeOne(onePage({.extra = {make, xmp}}, {1, 2, 3, 4}));
    const IfdDirectory* ifd0 = image.exif().find("ifd0");
    ASSERT_NE(ifd0, nullptr);
    EXPECT_TRUE(ifd0->containsKey(271));
    for (int tag : {256, 257, 258, 259, 262, 273, 277, 279, 700})
        EXPECT_FALSE(ifd0->containsKey(tag)) << tag;
}

// An ICC profile header of 128 bytes naming the colour space, as tag 34675 holds it.
Entry iccProfileEntry(const char (&space)[5]) {
    std::vector<uint32_t> bytes(128, 0);
    bytes[3] = 128;  // the profile's size
    for (int i = 0; i < 4; ++i) bytes[16 + i] = static_cast<uint8_t>(space[i]);
    return {34675, 7, bytes};
}

// The page's profile becomes the image's, the profile the encoder writes as every other format's,
// when it is one for the pixels the page gives; it never stays in the EXIF data.
TEST(TiffDecoder, IccProfileOfThePage) {
    const Page rgb = {.width = 1, .height = 1, .samples = 3, .photometric = 2};
    const Page cmyk = {.width = 1, .height = 1, .samples = 4, .photometric = 5};
    struct Case {
        const char* name;
        Page page;
        Entry profile;
        bool kept;
    };
    const Case cases[] = {
        {"rgb", rgb, iccProfileEntry("RGB "), true},
        {"grey", {.width = 1, .height = 1}, iccProfileEntry("GRAY"), true},
        {"cmyk profile of a cmyk page", cmyk, iccProfileEntry("CMYK"), false},
        {"lab profile", rgb, iccProfileEntry("Lab "), false},
        {"not bytes", rgb, {34675, kLong, {1, 2, 3}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page = c.page;
        page.extra.push_back(c.profile);
        const Image image = decodeOne(onePage(page, {1, 2, 3, 4}));
        ASSERT_EQ(image.iccp() != nullptr, c.kept);
        if (c.kept) {
            EXPECT_EQ(image.iccp()->name(), "ICC_PROFILE");
            EXPECT_EQ(image.iccp()->data(),
                      Bytes(c.profile.values.begin(), c.profile.values.end()));
        }
        const IfdDirectory* ifd0 = image.exif().find("ifd0");
        EXPECT_TRUE(ifd0 == nullptr || !ifd0->containsKey(34675));
    }

    // A profile whose count runs past the end of the file is none; the page still decodes.
    Page page = rgb;
    page.extra.push_back(iccProfileEntry("RGB "));
    Bytes file = onePage(page, {1, 2, 3});
    file.resize(file.size() - 64);
    const Image image = decodeOne(file);
    EXPECT_EQ(image.iccp(), nullptr);
    EXPECT_EQ(channels(image), (std::vector<double>{1, 2, 3}));
}

// The row copy gives what the pixel-by-pixel reading gives.
TEST(TiffSamples, RowCopyMatchesPlainReading) {
    struct Layout {
        uint32_t samples, bits, photometric, format;
    };
    const Layout layouts[] = {
        {1, 8, 1, 1},  {1, 8, 0, 1},  {3, 8, 2, 1},  {4, 8, 2, 1},  {2, 16, 1, 1}, {1, 16, 0, 1},
        {3, 16, 2, 2}, {3, 32, 2, 1}, {1, 32, 1, 2}, {4, 16, 2, 3}, {3, 32, 2, 3}, {1, 64, 1, 3},
    };
    std::mt19937 random(7);
    for (const Layout& l : layouts) {
        for (bool bigEndian : {false, true}) {
            SCOPED_TRACE(std::to_string(l.samples) + "x" + std::to_string(l.bits) + " " +
                         std::to_string(bigEndian));
            // Tiles of 5 x 3 on a 7 x 4 page: padding right and below; the last tile's data cut.
            Bytes file = onePage({.width = 7,
                                  .height = 4,
                                  .samples = l.samples,
                                  .bits = l.bits,
                                  .photometric = l.photometric,
                                  .extra = {{322, kLong, {5}},
                                            {323, kLong, {3}},
                                            {324, kLong, {8, 8, 8, 8}},
                                            {325, kLong, {1, 1, 1, 1}},
                                            {339, kShort, {l.format}}}},
                                 {}, bigEndian);
            InputBuffer input(file);
            auto info = TiffDecoder::readHeader(input);
            ASSERT_TRUE(info.has_value());
            const TiffImage& page = info->images[0];
            const int64_t bytes = 5 * 3 * l.samples * (l.bits / 8);
            Bytes data(static_cast<size_t>(bytes));
            for (size_t i = 0; i < data.size(); ++i) {
                data[i] = static_cast<uint8_t>(random());
                // Finite floats only: NaN payloads are the storage's business.
                const size_t top = bigEndian ? 0 : l.bits / 8 - 1;
                if (l.format == 3 && i % (l.bits / 8) == top) data[i] &= 0x3F;
            }
            for (int64_t length : {bytes, bytes - 1 - l.bits / 8 * l.samples * 4, bytes + 40}) {
                TiffTileSamples tile{data, length, bigEndian, 5, 3};
                Image fast = decodeOne(file);
                Image plain = fast.clone();
                auto run = [&](auto write, Image& image) {
                    try {
                        write(page, tile, image);
                        return true;
                    } catch (const std::out_of_range&) {
                        return false;
                    }
                };
                EXPECT_EQ(run(writeTileSamples, fast), run(writeTileSamplesPlain, plain));
                EXPECT_TRUE(std::equal(fast.toUint8List().begin(), fast.toUint8List().end(),
                                       plain.toUint8List().begin()));
            }
        }
    }
}

// Each sample gets the one a pixel to its left added, modulo its width; a row cut short is
// undone as far as it goes. Rows of 3- and 4-byte pixels long enough for the vector steps, and
// lengths around them, come out as the plain sums.
TEST(TiffPredictor, HorizontalDifferencing) {
    std::mt19937 random(3);
    for (const int64_t width : {7, 11, 12, 13, 40, 101}) {
        for (int bytes : {1, 2, 4}) {
            for (int spp = 1; spp <= 5; ++spp) {
                SCOPED_TRACE(std::to_string(width) + ": " + std::to_string(bytes) + " x " +
                             std::to_string(spp));
                const TiffRowGeometry g{width, spp, bytes};
                Bytes data(static_cast<size_t>(g.rowBytes() * 2 + bytes * spp * 3 + 1));
                for (auto& b : data) b = static_cast<uint8_t>(random());
                Bytes expected = data;
                const size_t sample = static_cast<size_t>(bytes);
                const size_t pixel = sample * static_cast<size_t>(spp);
                for (size_t row = 0; row < expected.size();
                     row += static_cast<size_t>(g.rowBytes())) {
                    const size_t end =
                        std::min(expected.size(), row + static_cast<size_t>(g.rowBytes()));
                    for (size_t at = row + pixel; at + sample <= end; at += sample) {
                        uint64_t v = 0, left = 0;
                        std::memcpy(&v, &expected[at], sample);
                        std::memcpy(&left, &expected[at - pixel], sample);
                        v += left;
                        std::memcpy(&expected[at], &v, sample);
                    }
                }
                undoHorizontalPredictor(data, g);
                EXPECT_EQ(data, expected);
            }
        }
    }
}

// Every form of the 8-bit kernel gives the plain sums: strides of 1 to 8 bytes, rows of every
// length up to 100 (around the vector steps of 15 and 16 bytes and shorter than a pixel), each
// row ending its allocation so that a read or write past it is caught.
class TiffPredictorKernelSets : public test::KernelSetTest<TiffPredictorKernels> {};

TEST_P(TiffPredictorKernelSets, MatchThePlainSums) {
    const TiffPredictorKernels& plain = tiffPredictorKernelSets().plain().kernels;
    const TiffPredictorKernels& kernel = GetParam().kernels;
    std::mt19937 random(9);
    for (int stride = 1; stride <= 8; ++stride) {
        for (int64_t samples = 0; samples <= 100; ++samples) {
            std::vector<uint8_t> expected(static_cast<size_t>(samples));
            for (auto& b : expected) b = static_cast<uint8_t>(random());
            std::vector<uint8_t> actual = expected;
            plain.accumulateBytes(expected.data(), samples, stride);
            kernel.accumulateBytes(actual.data(), samples, stride);
            ASSERT_EQ(actual, expected) << stride << " x " << samples;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, TiffPredictorKernelSets,
                         ::testing::ValuesIn(tiffPredictorKernelSets().built()),
                         test::KernelSetName());

TEST(TiffLzwDecoder, CodesOfTheStrip) {
    struct Case {
        const char* name;
        Bytes data;
        size_t outSize;
        Bytes expected;
        bool fails;
    };
    const Case cases[] = {
        {"strings", lzwCodes({256, 65, 66, 258, 257}), 8, {65, 66, 65, 66, 0, 0, 0, 0}, false},
        {"entry being defined", lzwCodes({256, 65, 258, 257}), 3, {65, 65, 65}, false},
        {"output full stops", lzwCodes({256, 65, 66, 67, 257}), 2, {65, 66}, false},
        {"string crossing the end", lzwCodes({256, 65, 66, 258, 257}), 3, {65, 66, 65}, true},
        {"no end code", lzwCodes({256, 70}), 2, {70, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(c.outSize);
        bool failed = false;
        try {
            TiffLzwDecoder().decode(InputBuffer(c.data), out);
        } catch (const std::runtime_error&) {
            failed = true;
        }
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(failed, c.fails);
    }
}

// Fill order 2 keeps every byte of the strips least significant bit first, whatever their
// compression: the bytes below are the plain ones with each byte's bits reversed.
TEST(TiffDecoder, FillOrderTwoForEveryCompression) {
    const auto reversed = [](Bytes b) {
        for (uint8_t& v : b) {
            uint8_t r = 0;
            for (int i = 0; i < 8; ++i) r |= ((v >> i) & 1) << (7 - i);
            v = r;
        }
        return b;
    };
    const Bytes rgb = {10, 20, 30, 200, 150, 100, 1, 2, 3, 4, 5, 6};
    const std::vector<double> rgbValues(rgb.begin(), rgb.end());
    const Entry lsbFirst{266, kShort, {2}};
    const Page colour = {
        .width = 2, .height = 2, .samples = 3, .photometric = 2, .extra = {lsbFirst}};
    struct Case {
        const char* name;
        Page page;
        Bytes plain;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"uncompressed", colour, rgb, rgbValues},
        {"deflate",
         {.width = 2,
          .height = 2,
          .samples = 3,
          .photometric = 2,
          .compression = 8,
          .extra = {lsbFirst}},
         zlib(rgb),
         rgbValues},
        {"PackBits",
         {.width = 2,
          .height = 2,
          .samples = 3,
          .photometric = 2,
          .compression = 32773,
          .extra = {lsbFirst}},
         [&] {
             Bytes b = {11};
             b.insert(b.end(), rgb.begin(), rgb.end());
             return b;
         }(),
         rgbValues},
        {"LZW",
         {.width = 3, .height = 1, .compression = 5, .extra = {lsbFirst}},
         lzwCodes({256, 65, 258, 257}),
         {65, 65, 65}},
        {"uncompressed bilevel",
         {.width = 8, .height = 1, .bits = 1, .extra = {lsbFirst}},
         {0xA0},
         {1, 0, 1, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(channels(decodeOne(onePage(c.page, reversed(c.plain)))), c.expected);
    }

    // Pages on the same strip: each reads it in its own fill order, whatever the page before.
    TiffFile f;
    const uint32_t at = f.addData(reversed(rgb));
    Page plainOrder = colour;
    plainOrder.extra.clear();
    for (const Page& page : {colour, plainOrder, colour}) f.addDirectory(entries(page, at, 12));
    const Image pages = decodeOne(f.bytes());
    ASSERT_EQ(pages.numFrames(), 3);
    const Bytes stored = reversed(rgb);
    EXPECT_EQ(channels(pages.frame(0)), rgbValues);
    EXPECT_EQ(channels(pages.frame(1)), std::vector<double>(stored.begin(), stored.end()));
    EXPECT_EQ(channels(pages.frame(2)), rgbValues);

    // JPEG data stays as stored, in either JPEG compression: its coder reads its own bytes.
    Image picture(16, 8, {.numChannels = 3});
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) picture.data()->setPixelRgb(x, y, x * 16, y * 32, 128);
    }
    const Bytes jpeg = encodeJpg(picture, 90);
    for (const uint32_t compression : {6u, 7u}) {
        SCOPED_TRACE(compression);
        const Page ycc = {
            .width = 16, .height = 8, .samples = 3, .photometric = 6, .compression = compression};
        Page lsb = ycc;
        lsb.extra = {lsbFirst};
        EXPECT_EQ(channels(decodeOne(onePage(lsb, jpeg))), channels(decodeOne(onePage(ycc, jpeg))));
    }
}

// Associated alpha (ExtraSamples 1) stores colours premultiplied: they are divided by alpha.
// Unassociated alpha (2) stays as stored.
TEST(TiffDecoder, AssociatedAlphaIsDividedOut) {
    const Bytes rgba = {64, 32, 0, 128, 255, 255, 255, 255, 0, 0, 0, 0, 100, 90, 80, 100};
    for (const uint32_t extra : {1u, 2u}) {
        SCOPED_TRACE(extra);
        const Image image = decodeOne(onePage({.width = 2,
                                               .height = 2,
                                               .samples = 4,
                                               .photometric = 2,
                                               .extra = {{338, kShort, {extra}}}},
                                              rgba));
        const std::vector<double> expected =
            extra == 1 ? std::vector<double>{128, 64, 0, 128, 255, 255, 255, 255,
                                             0,   0,  0, 0,   255, 230, 204, 100}
                       : std::vector<double>(rgba.begin(), rgba.end());
        EXPECT_EQ(channels(image), expected);
    }
    // Grey and alpha, 16 bits.
    const Image grey = decodeOne(
        onePage({.width = 1, .height = 1, .samples = 2, .bits = 16, .extra = {{338, kShort, {1}}}},
                {0x00, 0x40, 0x00, 0x80}));
    EXPECT_EQ(channels(grey), (std::vector<double>{32768, 32768}));
}

TEST(TiffDecoder, EnumerationTextForms) {
    EXPECT_EQ(toString(TiffFormat::uint), "TiffFormat.uint");
    EXPECT_EQ(toString(TiffFormat::int_), "TiffFormat.int");
    EXPECT_EQ(toString(TiffFormat::float_), "TiffFormat.float");
    EXPECT_EQ(toString(TiffPhotometricType::whiteIsZero), "TiffPhotometricType.whiteIsZero");
    EXPECT_EQ(toString(TiffPhotometricType::depth), "TiffPhotometricType.depth");
    EXPECT_EQ(toString(TiffPhotometricType::unknown), "TiffPhotometricType.unknown");
    EXPECT_EQ(toString(TiffImageType::gray4bit), "TiffImageType.gray4bit");
    EXPECT_EQ(toString(TiffImageType::generic), "TiffImageType.generic");
}

}  // namespace
}  // namespace codec
