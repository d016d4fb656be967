#include "formats/png_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "png/png_test_util.h"
#include "support/cost_files.h"
#include "util/image_exception.h"

namespace codec {
namespace {

using testing::Bytes;
using testing::failureOf;
using testing::ihdrData;
using testing::pngChunk;
using testing::pngFile;
using testing::simplePng;
using testing::withFilterBytes;
using testing::zlibCompress;

std::optional<Image> decodePng(const Bytes& file, int64_t maxPixels = Decoder::defaultMaxPixels) {
    PngDecoder decoder(maxPixels);
    return decoder.decode(file);
}

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

const Bytes kIend = pngChunk("IEND", {});

TEST(PngDecoder, SignatureAndChunkWalk) {
    // The signature and IEND alone: an empty image with the defaults of the header state.
    std::optional<Image> empty = decodePng(pngFile({kIend}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->width(), 0);
    EXPECT_EQ(empty->height(), 0);
    EXPECT_EQ(empty->format(), Format::uint8);
    EXPECT_EQ(empty->numChannels(), 3);

    // The signature alone: the first chunk header cannot be read.
    EXPECT_TRUE(startsWith(failureOf(pngFile({})), "Invalid image data: "));

    // Not a PNG, or no IEND: nothing.
    Bytes notPng = simplePng(1, 1, 8, 0, {7});
    notPng[1] = 'Q';
    EXPECT_FALSE(decodePng(notPng));
    Bytes noIend = simplePng(1, 1, 8, 0, {7});
    noIend.resize(noIend.size() - 12);
    EXPECT_FALSE(decodePng(noIend));
    // A skipped chunk that claims more bytes than remain ends the walk without IEND.
    Bytes overlong =
        pngFile({pngChunk("IHDR", ihdrData(1, 1, 8, 0)), pngChunk("zzZz", {1, 2}, false, 1000)});
    EXPECT_FALSE(decodePng(overlong));

    // The content test reads the signature only.
    PngDecoder decoder;
    EXPECT_TRUE(decoder.isValidFile(pngFile({})));
    EXPECT_FALSE(decoder.isValidFile(Bytes{137, 80, 78, 71, 13, 10, 26}));
}

TEST(PngDecoder, HeaderChecks) {
    struct Case {
        const char* name;
        Bytes ihdr;
        bool badCrc;
        std::string failure;  // empty: the result is "no image"
    };
    const std::vector<Case> cases = {
        {"zero width", ihdrData(0, 5, 8, 0), false, "Invalid image dimensions 0x5"},
        {"zero width before colour type", ihdrData(0, 5, 8, 1), false,
         "Invalid image dimensions 0x5"},
        {"colour type 1, bad CRC", ihdrData(4, 4, 8, 1), true, ""},
        {"colour type 7", ihdrData(4, 4, 8, 7), false, ""},
        {"bit depth 16 indexed", ihdrData(4, 4, 16, 3), false, ""},
        {"bit depth 4 truecolour", ihdrData(4, 4, 4, 2), false, ""},
        {"bit depth 3 grey", ihdrData(4, 4, 3, 0), false, ""},
        {"bad CRC", ihdrData(4, 4, 8, 0), true, "Invalid IHDR checksum"},
        {"too many pixels", ihdrData(20000, 20000, 8, 0), false,
         "Image dimensions 20000x20000 exceed the maximum of 268435456 pixels"},
        // Sides above 2^31 - 1 are rejected before anything is sized from them.
        {"width 2^31", ihdrData(2147483648u, 1, 8, 0), false,
         "Invalid image dimensions 2147483648x1"},
        {"both sides 2^32 - 1", ihdrData(4294967295u, 4294967295u, 8, 0), false,
         "Invalid image dimensions 4294967295x4294967295"},
    };
    for (const Case& c : cases) {
        Bytes file = pngFile({pngChunk("IHDR", c.ihdr, c.badCrc), kIend});
        if (c.failure.empty()) {
            EXPECT_FALSE(decodePng(file)) << c.name;
        } else {
            EXPECT_EQ(failureOf(file), c.failure) << c.name;
        }
    }
    // Without a limit the side check still holds.
    EXPECT_EQ(failureOf(pngFile({pngChunk("IHDR", ihdrData(1, 2147483648u, 8, 0)), kIend}), 0),
              "Invalid image dimensions 1x2147483648");
    // With a filter method other than 0: nothing.
    Bytes ihdr = ihdrData(1, 1, 8, 0);
    ihdr[11] = 1;
    EXPECT_FALSE(decodePng(pngFile({pngChunk("IHDR", ihdr), kIend})));
}

TEST(PngDecoder, IndexedAndGreyPalettes) {
    const Bytes plte = pngChunk("PLTE", {10, 20, 30, 200, 210, 220});
    // 1-bit indexed, 2 entries, no tRNS: a uint1 image over a 3-channel palette.
    std::optional<Image> plain = decodePng(simplePng(3, 1, 1, 3, {0b01000000}, {plte}));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->format(), Format::uint1);
    ASSERT_TRUE(plain->hasPalette());
    EXPECT_EQ(plain->palette()->numColors(), 2);
    EXPECT_EQ(plain->palette()->numChannels(), 3);
    EXPECT_EQ(plain->getPixel(1, 0).index(), 1);
    EXPECT_EQ(plain->getPixel(1, 0).g(), 210);
    EXPECT_EQ(plain->getPixel(2, 0).index(), 0);

    // With a 1-byte tRNS: four channels, entry 0 transparent, entry 1 opaque.
    std::optional<Image> keyed =
        decodePng(simplePng(3, 1, 1, 3, {0b01000000}, {plte, pngChunk("tRNS", {0})}));
    ASSERT_TRUE(keyed);
    EXPECT_EQ(keyed->palette()->numChannels(), 4);
    EXPECT_EQ(keyed->palette()->getAlpha(0), 0);
    EXPECT_EQ(keyed->palette()->getAlpha(1), 255);

    // Indexed without PLTE: the indices alone.
    std::optional<Image> bare = decodePng(simplePng(2, 1, 8, 3, {5, 9}));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->hasPalette());
    EXPECT_EQ(bare->numChannels(), 1);
    EXPECT_EQ(bare->getPixel(1, 0).r(), 9);

    // 2-bit grey with key 2: a grey ramp palette with entry 2 transparent.
    std::optional<Image> grey =
        decodePng(simplePng(4, 1, 2, 0, {0b00011011}, {pngChunk("tRNS", {0, 2})}));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->format(), Format::uint2);
    ASSERT_TRUE(grey->hasPalette());
    const Palette& ramp = *grey->palette();
    ASSERT_EQ(ramp.numColors(), 4);
    const double expected[4][4] = {
        {0, 0, 0, 255}, {85, 85, 85, 255}, {170, 170, 170, 0}, {255, 255, 255, 255}};
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(ramp.get(i, c), expected[i][c]) << i << " " << c;
        EXPECT_EQ(grey->getPixel(i, 0).index(), i);
    }

    // 2-bit grey without tRNS: the raw samples, not scaled.
    std::optional<Image> raw = decodePng(simplePng(4, 1, 2, 0, {0b00011011}));
    ASSERT_TRUE(raw);
    EXPECT_FALSE(raw->hasPalette());
    EXPECT_EQ(raw->numChannels(), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(raw->getPixel(i, 0).r(), i);

    // An indexed bKGD before PLTE fails.
    EXPECT_TRUE(startsWith(failureOf(simplePng(1, 1, 8, 3, {0}, {pngChunk("bKGD", {0}), plte})),
                           "Invalid image data: "));
    EXPECT_TRUE(startsWith(failureOf(simplePng(1, 1, 8, 3, {0}, {plte, pngChunk("bKGD", {2})})),
                           "Invalid image data: "));
}

TEST(PngDecoder, TransparencyKeys) {
    // Truecolour 8-bit, key (0, 0, 255): pure blue becomes transparent.
    const Bytes rows = {0, 0, 255, 0, 0, 254, 1, 0, 255};
    std::optional<Image> keyed =
        decodePng(simplePng(3, 1, 8, 2, rows, {pngChunk("tRNS", {0, 0, 0, 0, 0, 255})}));
    ASSERT_TRUE(keyed);
    EXPECT_EQ(keyed->numChannels(), 4);
    EXPECT_EQ(keyed->getPixel(0, 0).a(), 0);
    EXPECT_EQ(keyed->getPixel(1, 0).a(), 255);
    EXPECT_EQ(keyed->getPixel(2, 0).a(), 255);
    EXPECT_EQ(keyed->getPixel(0, 0).b(), 255);
    // A key whose high byte is set matches no 8-bit sample.
    std::optional<Image> high =
        decodePng(simplePng(3, 1, 8, 2, rows, {pngChunk("tRNS", {0, 0, 0, 0, 1, 255})}));
    ASSERT_TRUE(high);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(high->getPixel(x, 0).a(), 255);
    // A tRNS too short for the three keys fails.
    EXPECT_TRUE(startsWith(failureOf(simplePng(3, 1, 8, 2, rows, {pngChunk("tRNS", {0, 0})})),
                           "Invalid image data: "));

    // 16-bit grey with a key: four 16-bit channels.
    std::optional<Image> grey16 = decodePng(
        simplePng(2, 1, 16, 0, {0x12, 0x34, 0xAB, 0xCD}, {pngChunk("tRNS", {0xAB, 0xCD})}));
    ASSERT_TRUE(grey16);
    EXPECT_EQ(grey16->format(), Format::uint16);
    EXPECT_EQ(grey16->numChannels(), 4);
    EXPECT_TRUE(grey16->getPixel(0, 0).equalsList({0x1234, 0x1234, 0x1234, 65535}));
    EXPECT_TRUE(grey16->getPixel(1, 0).equalsList({0xABCD, 0xABCD, 0xABCD, 0}));

    // 16-bit truecolour with a key.
    std::optional<Image> rgb16 = decodePng(simplePng(
        1, 2, 16, 2, {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 7}, {pngChunk("tRNS", {1, 2, 3, 4, 5, 6})}));
    ASSERT_TRUE(rgb16);
    EXPECT_TRUE(rgb16->getPixel(0, 0).equalsList({0x0102, 0x0304, 0x0506, 0}));
    EXPECT_TRUE(rgb16->getPixel(0, 1).equalsList({0x0102, 0x0304, 0x0507, 65535}));

    // Grey with alpha ignores a tRNS chunk.
    std::optional<Image> ga = decodePng(simplePng(1, 1, 8, 4, {9, 99}, {pngChunk("tRNS", {0, 9})}));
    ASSERT_TRUE(ga);
    EXPECT_EQ(ga->numChannels(), 2);
    EXPECT_TRUE(ga->getPixel(0, 0).equalsList({9, 99}));
}

// The forward filters, written plainly, to make filtered test rows.
Bytes filterRows(const Bytes& raw, size_t rowBytes, int bpp, const std::vector<uint8_t>& types) {
    Bytes out;
    const size_t rows = raw.size() / rowBytes;
    for (size_t y = 0; y < rows; ++y) {
        const uint8_t type = types[y % types.size()];
        out.push_back(type);
        for (size_t i = 0; i < rowBytes; ++i) {
            const int x = raw[y * rowBytes + i];
            const int a = i >= static_cast<size_t>(bpp) ? raw[y * rowBytes + i - bpp] : 0;
            const int b = y > 0 ? raw[(y - 1) * rowBytes + i] : 0;
            const int c =
                y > 0 && i >= static_cast<size_t>(bpp) ? raw[(y - 1) * rowBytes + i - bpp] : 0;
            int pred = 0;
            if (type == 1) pred = a;
            if (type == 2) pred = b;
            if (type == 3) pred = (a + b) / 2;
            if (type == 4) {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                          pc = std::abs(p - c);
                pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            out.push_back(static_cast<uint8_t>(x - pred));
        }
    }
    return out;
}

TEST(PngDecoder, FilteredRowsInEveryLayout) {
    std::mt19937 rng(3);
    struct Layout {
        int colorType, depth, channels;
    };
    for (const Layout& l :
         {Layout{0, 8, 1}, Layout{2, 8, 3}, Layout{4, 8, 2}, Layout{6, 8, 4}, Layout{2, 16, 3},
          Layout{6, 16, 4}, Layout{0, 16, 1}, Layout{0, 4, 1}, Layout{0, 1, 1}}) {
        const uint32_t width = 13, height = 11;
        const size_t rowBytes = (width * l.channels * l.depth + 7) / 8;
        const int bpp = std::max(1, l.channels * l.depth / 8);
        Bytes raw(rowBytes * height);
        for (auto& b : raw) b = static_cast<uint8_t>(rng());
        // Clear the padding bits of sub-byte rows: the image keeps them zero.
        if (l.depth < 8) {
            const int spare = static_cast<int>(rowBytes * 8 - width * l.depth);
            for (size_t y = 0; y < height; ++y) raw[y * rowBytes + rowBytes - 1] &= 0xFF << spare;
        }
        const Bytes data =
            zlibCompress(filterRows(raw, rowBytes, bpp, {0, 1, 2, 3, 4, 4, 3, 2, 1}));
        // Spread the stream over several IDAT chunks, one of them empty.
        const size_t cut = data.size() / 3;
        const Bytes file = pngFile(
            {pngChunk("IHDR", ihdrData(width, height, l.depth, l.colorType)),
             pngChunk("IDAT", Bytes(data.begin(), data.begin() + cut)), pngChunk("IDAT", {}),
             pngChunk("IDAT", Bytes(data.begin() + cut, data.end())), kIend});
        std::optional<Image> image = decodePng(file);
        ASSERT_TRUE(image) << l.colorType << "/" << l.depth;
        ASSERT_EQ(image->numChannels(), l.channels);
        if (l.depth == 16) {
            // Elements in the machine's order from big-endian pairs.
            const auto* px = image->data()->dataAs<uint16_t>();
            for (size_t i = 0; i < raw.size() / 2; ++i) {
                ASSERT_EQ(px[i], (raw[2 * i] << 8) | raw[2 * i + 1]) << i;
            }
        } else {
            ASSERT_EQ(image->rowStride(), rowBytes);
            const auto bytes = image->toUint8List();
            ASSERT_TRUE(std::equal(raw.begin(), raw.end(), bytes.begin()))
                << l.colorType << "/" << l.depth;
        }
    }
}

// Rows inflated whole (8-bit layouts without a key, not interlaced) give what the rows
// streamed give (a buffer limit of one byte forces the stream), also for streams that
// libdeflate does not read whole: more data than the rows, a wrong checksum, a cut stream.
TEST(PngDecoder, RowsReadWholeAsStreamed) {
    std::mt19937 rng(5);
    const uint32_t width = 29, height = 7;
    for (const int colorType : {0, 2, 3, 4, 6}) {
        const int channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
        const size_t rowBytes = width * static_cast<size_t>(channels);
        Bytes raw(rowBytes * (height + 1));
        for (auto& b : raw) b = static_cast<uint8_t>(rng() % (colorType == 3 ? 4 : 256));
        const Bytes rows = filterRows(Bytes(raw.begin(), raw.end() - rowBytes), rowBytes, channels,
                                      {4, 1, 2, 3, 0, 4, 1});
        const Bytes plain = zlibCompress(rows);
        Bytes longer = zlibCompress(filterRows(raw, rowBytes, channels, {4, 1, 2, 3, 0, 4, 1, 0}));
        Bytes badChecksum = plain;
        badChecksum.back() ^= 1;
        Bytes followed = plain;
        followed.insert(followed.end(), {9, 9, 9});
        Bytes cut(plain.begin(), plain.end() - 8);
        for (const Bytes& data : {plain, longer, badChecksum, followed, cut}) {
            std::vector<Bytes> chunks = {pngChunk("IHDR", ihdrData(width, height, 8, colorType))};
            if (colorType == 3) chunks.push_back(pngChunk("PLTE", Bytes(12, 80)));
            chunks.push_back(pngChunk("IDAT", Bytes(data.begin(), data.begin() + 5)));
            chunks.push_back(pngChunk("IDAT", Bytes(data.begin() + 5, data.end())));
            chunks.push_back(kIend);
            const Bytes file = pngFile(chunks);
            PngDecoder streamed;
            streamed.limits.maxBufferBytes = 1;
            const std::optional<Image> expected = streamed.decode(file);
            const std::optional<Image> image = decodePng(file);
            ASSERT_EQ(image.has_value(), expected.has_value()) << colorType;
            if (!image) continue;
            const auto a = image->toUint8List();
            const auto b = expected->toUint8List();
            EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << colorType;
            EXPECT_EQ(image->hasPalette(), colorType == 3);
        }
    }
}

TEST(PngDecoder, DamagedData) {
    const Bytes ihdr = pngChunk("IHDR", ihdrData(4, 2, 8, 0));
    const Bytes rows = withFilterBytes(Bytes(8, 7), 4);
    // Filter type 5.
    Bytes bad = rows;
    bad[5] = 5;
    EXPECT_TRUE(startsWith(failureOf(pngFile({ihdr, pngChunk("IDAT", zlibCompress(bad)), kIend})),
                           "Invalid image data: "));
    // A stream one byte short of the last row, and a stream cut in the middle: nothing.
    Bytes shortRows(rows.begin(), rows.end() - 1);
    EXPECT_FALSE(decodePng(pngFile({ihdr, pngChunk("IDAT", zlibCompress(shortRows)), kIend})));
    Bytes cut = zlibCompress(rows);
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(decodePng(pngFile({ihdr, pngChunk("IDAT", cut), kIend})));
    // Damaged zlib data (a bad header), and no IDAT at all: nothing.
    Bytes damaged = zlibCompress(rows);
    damaged[0] = 0x79;
    EXPECT_FALSE(decodePng(pngFile({ihdr, pngChunk("IDAT", damaged), kIend})));
    EXPECT_FALSE(decodePng(pngFile({ihdr, kIend})));

    // A wrong IDAT CRC is found by the frame decode, after the header walk succeeded.
    const Bytes badIdat = pngFile({ihdr, pngChunk("IDAT", zlibCompress(rows), true), kIend});
    PngDecoder decoder;
    ASSERT_TRUE(decoder.startDecode(badIdat));
    try {
        decoder.decodeFrame(0);
        ADD_FAILURE() << "no exception";
    } catch (const ImageException& e) {
        EXPECT_EQ(e.message(), "Invalid IDAT checksum");
    }
    // PLTE and tRNS CRCs are tested, ancillary ones are not.
    const Bytes idat = pngChunk("IDAT", zlibCompress(rows));
    EXPECT_EQ(failureOf(pngFile({ihdr, pngChunk("tRNS", {0, 1}, true), idat, kIend})),
              "Invalid tRNS checksum");
    EXPECT_TRUE(decodePng(
        pngFile({ihdr, pngChunk("tEXt", {'a', 0, 'b'}, true), pngChunk("gAMA", {0, 0, 0, 1}, true),
                 pngChunk("bKGD", {0, 1}, true), idat, kIend})));
    EXPECT_EQ(failureOf(pngFile({ihdr, pngChunk("gAMA", {0, 0, 0, 1, 0}), idat, kIend})),
              "Invalid gAMA chunk");
}

// A header that promises 16384 x 16384 at 16-bit RGBA with no data, or less than one row of
// it, gives nothing (and allocates no canvas: its cost is measured by bench/decode_cost).
TEST(PngDecoder, DataShortOfOneRowGivesNothing) {
    const Bytes ihdr = pngChunk("IHDR", ihdrData(16384, 16384, 16, 6));
    const Bytes partRow = zlibCompress(Bytes(1000, 0));
    EXPECT_FALSE(decodePng(pngFile({ihdr, kIend})));
    EXPECT_FALSE(decodePng(pngFile({ihdr, pngChunk("IDAT", partRow), kIend})));
    // The same header with an IEND that claims 9 bytes where the file ends.
    const Bytes file = test::costFile("png-header-only-16384.png");
    EXPECT_EQ(file.size(), 41u);
    EXPECT_FALSE(decodePng(file));
}

TEST(PngDecoder, AncillaryChunks) {
    const Bytes ihdr = pngChunk("IHDR", ihdrData(1, 1, 8, 2));
    const Bytes idat = pngChunk("IDAT", zlibCompress({0, 1, 2, 3}));
    // A bKGD of 10 bytes in a truecolour file: the rest is skipped and the walk keeps step.
    Bytes iccp = {'s', 'R', 'G', 'B', 0, 0, 0x78, 0x9c, 1, 2, 3};
    const Bytes file =
        pngFile({ihdr, pngChunk("bKGD", Bytes(10, 1)),
                 pngChunk("tEXt", {'T', 'i', 't', 'l', 'e', 0, 'o', 'n', 'e'}),
                 pngChunk("tEXt", {'n', 'o', 'z', 'e', 'r', 'o'}), pngChunk("iCCP", iccp),
                 pngChunk("tEXt", {'T', 'i', 't', 'l', 'e', 0, 't', 'w', 0xE9}),
                 pngChunk("pHYs", Bytes(9, 0)), idat, kIend});
    std::optional<Image> image = decodePng(file);
    ASSERT_TRUE(image);
    ASSERT_NE(image->textData(), nullptr);
    ASSERT_EQ(image->textData()->size(), 1u);
    EXPECT_EQ(image->textData()->at(0).first, "Title");
    EXPECT_EQ(image->textData()->at(0).second, std::string("tw\xE9"));
    ASSERT_NE(image->iccp(), nullptr);
    EXPECT_EQ(image->iccp()->name(), "sRGB");
    EXPECT_EQ(image->iccp()->compression(), IccProfileCompression::deflate);
    EXPECT_EQ(image->iccp()->data(), Bytes({0x78, 0x9c, 1, 2, 3}));
    EXPECT_TRUE(image->getPixel(0, 0).equalsList({1, 2, 3}));
    // The image keeps the defaults of what the file does not carry.
    EXPECT_EQ(image->frameDuration(), 0);
    EXPECT_FALSE(image->backgroundColor());
}

TEST(PngDecoder, Interlaced) {
    // 1 x 1: only pass 1 carries data.
    const Bytes one = pngFile({pngChunk("IHDR", ihdrData(1, 1, 8, 0, 1)),
                               pngChunk("IDAT", zlibCompress({0, 42})), kIend});
    std::optional<Image> image = decodePng(one);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getPixel(0, 0).r(), 42);
    // 3 x 1: pass 2 is empty; passes 1, 4 and 6 give columns 0, 2 and 1. Interlace method 2 is
    // taken as Adam7 too.
    for (int method : {1, 2}) {
        const Bytes three = pngFile({pngChunk("IHDR", ihdrData(3, 1, 8, 0, method)),
                                     pngChunk("IDAT", zlibCompress({0, 10, 0, 30, 0, 20})), kIend});
        std::optional<Image> row = decodePng(three);
        ASSERT_TRUE(row) << method;
        EXPECT_EQ(row->getPixel(0, 0).r(), 10);
        EXPECT_EQ(row->getPixel(1, 0).r(), 20);
        EXPECT_EQ(row->getPixel(2, 0).r(), 30);
    }
    // Sub-byte samples of a pass land on their own bits: 2-bit grey 3 x 1.
    const Bytes packed = pngFile(
        {pngChunk("IHDR", ihdrData(3, 1, 2, 0, 1)),
         pngChunk("IDAT", zlibCompress({0, 0b01000000, 0, 0b11000000, 0, 0b10000000})), kIend});
    std::optional<Image> sub = decodePng(packed);
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->getPixel(0, 0).r(), 1);
    EXPECT_EQ(sub->getPixel(1, 0).r(), 2);
    EXPECT_EQ(sub->getPixel(2, 0).r(), 3);
}

}  // namespace
}  // namespace codec
