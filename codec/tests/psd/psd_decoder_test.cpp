/*
 * Builds PSD documents byte by byte in memory and checks what the decoder makes of them. The
 * builders nest: rawPlane and block make the innermost pieces, layer and layerInfo arrange them as
 * records followed by planes, and psdFile puts the header and the length-prefixed sections around
 * them. Section lengths are computed from the bodies, so faults come from the values passed in or
 * from bytes changed afterwards. The tests work at several levels: a single channel, a single
 * layer record, a whole PsdImage, and PsdDecoder on top.
 */
#include "formats/psd_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/psd/psd_channel.h"
#include "formats/psd/psd_image.h"
#include "formats/psd/psd_layer.h"
#include "support/expect_failure.h"
#include "util/image_exception.h"

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;

// Big-endian, like the numbers of the format. The low 16 bits are kept, so a layer count of -1 is
// written as 0xFFFF.
void put16(Bytes& b, uint32_t v) {
    b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
}
void put32(Bytes& b, uint32_t v) {
    b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}
void putText(Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
}
// Builds a new vector from copies of the parts, so a caller may assign the result to one of them,
// as in b = cat({b, data}).
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}
// The length leaves out its own four bytes. An empty body gives four zero bytes, which is how an
// absent section is written.
Bytes withLength(const Bytes& body) {
    Bytes b;
    put32(b, static_cast<uint32_t>(body.size()));
    return cat({b, body});
}

// The defaults describe a 2 × 1 RGB document of 8 bits. Cases override the fields by position, so
// {1, 2, 1, 8, 1} is one plane, 2 × 1, 8 bits, mode 1 (grey).
struct Header {
    uint32_t channels = 3;
    uint32_t width = 2;
    uint32_t height = 1;
    uint32_t depth = 8;
    uint32_t mode = 3;  // rgb
};

// A document: header, no colour mode data, the resources, the layer and mask section (empty
// when no layer info is given) and the image data section.
Bytes psdFile(const Header& h, const Bytes& imageData, const Bytes& layerInfo = {},
              const Bytes& resources = {}) {
    Bytes b;
    putText(b, "8BPS");
    // The version takes bytes 4 and 5 and the reserved zeros bytes 6 to 11; HeaderChecks changes
    // bytes at these offsets.
    put16(b, 1);
    b.insert(b.end(), 6, 0);
    put16(b, h.channels);
    // The file stores height before width, the reverse of the order in Header.
    put32(b, h.height);
    put32(b, h.width);
    put16(b, h.depth);
    put16(b, h.mode);
    put32(b, 0);
    b = cat({b, withLength(resources)});
    Bytes layerAndMask;
    if (!layerInfo.empty()) {
        Bytes even = layerInfo;
        // The pad byte is added before the length is taken, so the stored length counts it. block
        // does the opposite.
        if (even.size() % 2) even.push_back(0);
        // The four zeros are the length of an empty global layer mask section, which follows the
        // layer info.
        layerAndMask = cat({withLength(even), Bytes(4, 0)});
    }
    return cat({b, withLength(layerAndMask), imageData});
}

// Raw merged planes, each a list of samples.
Bytes rawPlanes(const std::vector<Bytes>& planes) {
    Bytes b;
    // One compression word, 0 for raw, serves all merged planes. Layer channels each carry their
    // own, which rawPlane adds.
    put16(b, 0);
    for (const Bytes& p : planes) b.insert(b.end(), p.begin(), p.end());
    return b;
}

struct Channel {
    // Colour planes count up from 0; -1 is the layer's transparency and -2 its user mask.
    int id;
    Bytes plane;  // compression word and data
};

Bytes rawPlane(const Bytes& samples) {
    return cat({Bytes{0, 0}, samples});
}

// A layer record and its planes (kept apart: records come first, then all planes).
std::pair<Bytes, Bytes> layer(int32_t width, int32_t height, const std::vector<Channel>& channels,
                              const Bytes& extra = {}, uint8_t filler = 0,
                              const std::string& signature = "8BIM") {
    Bytes r;
    // The rectangle is written as top, left, bottom, right. With top and left 0, bottom is the
    // height and right the width, and a negative size passes through as two's complement.
    put32(r, 0);
    put32(r, 0);
    put32(r, static_cast<uint32_t>(height));
    put32(r, static_cast<uint32_t>(width));
    put16(r, static_cast<uint32_t>(channels.size()));
    Bytes planes;
    for (const Channel& c : channels) {
        put16(r, static_cast<uint16_t>(c.id));
        // The stored length includes the two bytes of the compression word, so a plane of two
        // samples has length 4.
        put32(r, static_cast<uint32_t>(c.plane.size()));
        planes = cat({planes, c.plane});
    }
    putText(r, signature);
    putText(r, "norm");
    // Opacity, clipping, flags and filler. The filler must be 0, and Layers passes 1 to make a
    // faulty record.
    r.insert(r.end(), {255, 0, 0, filler});
    if (extra.empty()) {
        put32(r, 0);
    } else {
        r = cat({r, withLength(extra)});
    }
    return {r, planes};
}

// Layer info: count, records, then the planes.
Bytes layerInfo(int16_t count, const std::vector<std::pair<Bytes, Bytes>>& layers) {
    Bytes b;
    put16(b, static_cast<uint16_t>(count));
    // Two passes are needed because no plane may come before the last record; the planes then
    // follow in the order of the layers.
    for (const auto& l : layers) b = cat({b, l.first});
    for (const auto& l : layers) b = cat({b, l.second});
    return b;
}

// Extra data without mask and blending ranges, an empty name and the given blocks.
Bytes extraData(const Bytes& blocks) {
    // Eight zeros are the two empty lengths, mask and blending ranges. The name is a zero length
    // byte padded to four bytes.
    return cat({Bytes(8, 0), Bytes{0, 0, 0, 0}, blocks});
}

Bytes block(const std::string& key, const Bytes& data, const std::string& signature = "8BIM") {
    Bytes b;
    putText(b, signature);
    putText(b, key);
    b = cat({b, withLength(data)});
    // The pad byte follows the data but is not counted in its length: three bytes of data are
    // stored with length 3 and take four.
    if (data.size() % 2) b.push_back(0);
    return b;
}

std::string failureOf(const Bytes& file, const DecodeLimits& limits = {}) {
    return test::failureMessage([&] {
        PsdDecoder decoder;
        // The limits have to be set before decode, which reads them.
        decoder.limits = limits;
        decoder.decode(file);
    });
}

std::vector<int> samples(const Image& image) {
    const auto bytes = image.toUint8List();
    return {bytes.begin(), bytes.end()};
}

// A header byte n up to 127 copies the next n + 1 bytes, and one above 128 repeats the next byte
// 257 - n times, so 0xFE writes three and 0xFF two. Samples the row does not supply stay 0. A run
// that does not fit is dropped whole: 0xF0 asks for 17 samples where 3 are left, and none is
// written.
TEST(PsdChannel, RunLengthRows) {
    const struct {
        const char* name;
        Bytes row;
        std::vector<int> expected;  // a plane of one row of 4 samples
    } cases[] = {
        {"repeat", {0xFE, 7}, {7, 7, 7, 0}},
        {"literal", {0x02, 10, 11, 12}, {10, 11, 12, 0}},
        {"0x80 is a no-op", {0x80, 0x01, 5, 6, 0xFF, 9}, {5, 6, 9, 9}},
        {"ends on a repeat header", {0x00, 4, 0xFD}, {4, 0, 0, 0}},
        {"literal cut off", {0x00, 4, 0x05, 1}, {4, 0, 0, 0}},
        {"empty", {}, {0, 0, 0, 0}},
        {"run past the plane", {0x00, 1, 0xF0, 2}, {1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Bytes data;
        // Compression 1 is run-length. A table with one byte count per row comes next, here a
        // single entry, and then the packed row.
        put16(data, 1);
        put16(data, static_cast<uint32_t>(c.row.size()));
        data = cat({data, c.row});
        InputBuffer input(data, true);
        PsdChannel channel(0);
        channel.readPlane(input, 4, 1, 8);
        ASSERT_TRUE(channel.hasData()) << c.name;
        EXPECT_EQ(std::vector<int>(channel.data().begin(), channel.data().end()), c.expected)
            << c.name;
        // The whole row is consumed by its stored count, even where its last run was cut off or
        // dropped.
        EXPECT_TRUE(input.atEnd()) << c.name;
    }
    // 16-bit rows start every 2 × width bytes; a short raw plane reads as white in place.
    Bytes rows = {0, 1, 0, 3, 0, 3, 0x01, 0x12, 0x34, 0x01, 0x56, 0x78};
    InputBuffer input(rows, true);
    PsdChannel wide(0);
    // Each row is packed in 3 bytes, the header 0x01 and two literals, which make one 16-bit
    // sample. Row 0 fills bytes 0 and 1 of the plane and row 1 bytes 2 and 3.
    wide.readPlane(input, 1, 2, 16);
    EXPECT_EQ(std::vector<int>(wide.data().begin(), wide.data().end()),
              (std::vector<int>{0x12, 0x34, 0x56, 0x78}));
    Bytes shortRaw = {0, 0, 1, 2, 3};
    InputBuffer rawInput(shortRaw, true);
    PsdChannel white(0);
    white.readPlane(rawInput, 2, 2, 8);
    EXPECT_EQ(std::vector<int>(white.data().begin(), white.data().end()),
              (std::vector<int>{255, 255, 255, 255}));
    // Four samples are needed and three are there, so the plane becomes white as a whole and the
    // position stays just after the compression word.
    EXPECT_EQ(rawInput.position(), 2);
}

TEST(PsdDecoder, MergedImageByColorMode) {
    // Colours blended with white are restored as (c - (255 - a)) * 255 / a and clamped: with alpha
    // 128, 200 gives 73 * 255 / 128 = 145 and 0 gives 0. CMYK planes are stored inverted, so 255
    // means no ink, and 255, 0, 0, 255 comes out as pure red. The 0 × 0 layer in some cases has no
    // channels and serves to carry the sign of the layer count.
    const struct {
        const char* name;
        Header header;
        std::vector<Bytes> planes;
        Bytes layers;  // layer info; a negative count makes the plane after the colours alpha
        std::vector<int> expected;
    } cases[] = {
        {"rgb", {}, {{1, 2}, {3, 4}, {5, 6}}, {}, {1, 3, 5, 2, 4, 6}},
        {"rgb with alpha taken off white",
         {4},
         {{0, 200}, {200, 255}, {0, 0}, {128, 128}},
         layerInfo(-1, {layer(0, 0, {})}),
         {0, 145, 0, 128, 145, 255, 0, 128}},
        {"alpha 0 keeps the colours",
         {4},
         {{9, 9}, {9, 9}, {9, 9}, {0, 0}},
         layerInfo(-1, {layer(0, 0, {})}),
         {9, 9, 9, 0, 9, 9, 9, 0}},
        {"extra plane without a negative layer count",
         {4},
         {{1, 1}, {2, 2}, {3, 3}, {0, 7}},
         layerInfo(1, {layer(0, 0, {})}),
         {1, 2, 3, 255, 1, 2, 3, 255}},
        {"extra plane without layers",
         {4},
         {{1, 1}, {2, 2}, {3, 3}, {0, 7}},
         {},
         {1, 2, 3, 255, 1, 2, 3, 255}},
        {"seven planes", {7, 1}, {{1}, {2}, {3}, {4}, {5}, {6}, {7}}, {}, {1, 2, 3, 255, 0, 0, 0}},
        {"grey", {1, 2, 1, 8, 1}, {{10, 20}}, {}, {10, 20}},
        {"grey and alpha",
         {2, 2, 1, 8, 1},
         {{10, 20}, {30, 40}},
         layerInfo(-1, {layer(0, 0, {})}),
         {10, 30, 20, 40}},
        {"grey and a spot plane",
         {3, 2, 1, 8, 1},
         {{10, 20}, {30, 40}, {50, 60}},
         {},
         {10, 10, 10, 20, 20, 20}},
        {"cmyk",
         {4, 2, 1, 8, 4},
         {{255, 255}, {0, 0}, {0, 0}, {255, 0}},
         {},
         {255, 0, 0, 255, 0, 0, 0, 255}},
        {"cmyk and alpha",
         {5, 2, 1, 8, 4},
         {{255, 0}, {255, 0}, {255, 0}, {255, 0}, {77, 0}},
         layerInfo(-1, {layer(0, 0, {})}),
         {255, 255, 255, 77, 0, 0, 0, 0, 0, 0}},
        {"lab", {3, 2, 1, 8, 9}, {{255, 0}, {128, 128}, {128, 128}}, {}, {252, 252, 252, 0, 0, 0}},
        {"16-bit keeps the high byte",
         {3, 1, 1, 16},
         {{0x12, 0x34}, {0x56, 0x78}, {0x9A, 0xBC}},
         {},
         {0x12, 0x56, 0x9A}},
    };
    for (const auto& c : cases) {
        std::optional<Image> image =
            PsdDecoder().decode(psdFile(c.header, rawPlanes(c.planes), c.layers));
        ASSERT_TRUE(image) << c.name;
        // The image keeps as many channels as the header names, even five or seven; those beyond
        // colour and alpha read 0.
        EXPECT_EQ(image->numChannels(), static_cast<int>(c.header.channels)) << c.name;
        EXPECT_EQ(samples(*image), c.expected) << c.name;
    }
}

TEST(PsdDecoder, ShortAndCompressedImageData) {
    // Raw data that ends halfway through plane 2 of 4: planes 2 and 3 read as white.
    Bytes cut = rawPlanes({{1, 2, 1, 2}, {3, 4, 3, 4}, {5, 6}});
    // The header is 4 planes of 4 × 1. Alpha is one of the planes that read as white, so it is 255
    // and the colours 1 and 3 come out unchanged.
    std::optional<Image> image =
        PsdDecoder().decode(psdFile({4, 4}, cut, layerInfo(-1, {layer(0, 0, {})})));
    ASSERT_TRUE(image);
    EXPECT_EQ(samples(*image),
              (std::vector<int>{1, 3, 255, 255, 2, 4, 255, 255, 1, 3, 255, 255, 2, 4, 255, 255}));
    // Only the compression word: planes without data, so black (and alpha 0), whatever the
    // compression.
    for (uint32_t compression : {0u, 2u}) {
        Bytes word;
        put16(word, compression);
        image = PsdDecoder().decode(psdFile({}, word));
        ASSERT_TRUE(image);
        EXPECT_EQ(samples(*image), (std::vector<int>{0, 0, 0, 0, 0, 0}));
        image = PsdDecoder().decode(psdFile({4}, word, layerInfo(-1, {layer(0, 0, {})})));
        ASSERT_TRUE(image);
        EXPECT_EQ(samples(*image), (std::vector<int>(8, 0)));
    }
    // Compression 2 was accepted above with nothing after the word; once data follows it, the
    // decode throws.
    EXPECT_EQ(failureOf(psdFile({}, {0, 2, 1, 2, 3, 4, 5, 6})), "Unsupported compression: 2");
    // Run-length merged planes share one row table.
    Bytes rle = {0, 1, 0, 2, 0, 3, 0, 2, 0xFF, 9, 0x01, 1, 2, 0xFF, 3};
    // The table gives the packed sizes 2, 3 and 2, one row for each plane. They unpack to 9 9, 1 2
    // and 3 3, which interleave to 9 1 3 and 9 2 3.
    image = PsdDecoder().decode(psdFile({}, rle));
    ASSERT_TRUE(image);
    EXPECT_EQ(samples(*image), (std::vector<int>{9, 1, 3, 9, 2, 3}));
    // The table ends after one of its three counts. rfind with position 0 tests for a prefix,
    // which leaves the rest of the message open.
    EXPECT_EQ(failureOf(psdFile({}, {0, 1, 0, 2})).rfind("Invalid image data: ", 0), 0u);
    EXPECT_EQ(failureOf(psdFile({}, {})).rfind("Invalid image data: ", 0), 0u);
}

TEST(PsdDecoder, HeaderChecks) {
    const Bytes planes = rawPlanes({{1, 2}, {3, 4}, {5, 6}});
    // The planes stay those of a 2 × 1 picture, so it is the header alone that differs. 4000 ×
    // 4000 is 16 million pixels, under the pixel limit, so that case reaches the comparison with
    // the size of the data.
    const struct {
        const char* name;
        Header header;
        std::string message;
    } cases[] = {
        {"width 0", {3, 0, 1}, "Invalid image dimensions 0x1"},
        {"too many pixels",
         {3, 20000, 20000},
         "Image dimensions 20000x20000 exceed the maximum of 268435456 pixels"},
        {"57 planes", {57}, "Invalid number of PSD channels: 57"},
        {"no planes", {0}, "Invalid number of PSD channels: 0"},
        {"planes beyond the data", {3, 4000, 4000}, "PSD data is too small for its size"},
        {"bitmap", {1, 2, 1, 1, 0}, "PSD: unsupported bit depth: 1"},
        {"indexed", {1, 2, 1, 8, 2}, "Unhandled color mode: PsdColorMode.indexed"},
        {"multichannel", {3, 2, 1, 8, 7}, "Unhandled color mode: PsdColorMode.multiChannel"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(psdFile(c.header, planes)), c.message) << c.name;

    Bytes version2 = psdFile({}, planes);
    version2[5] = 2;
    Bytes reserved = psdFile({}, planes);
    reserved[9] = 1;
    Bytes mode5 = psdFile({3, 2, 1, 8, 5}, planes);
    // A wrong version or a nonzero reserved byte means the file is not taken for a PSD: decode
    // returns no image and does not throw.
    for (const Bytes& file : {version2, reserved}) {
        EXPECT_FALSE(PsdDecoder().isValidFile(file));
        EXPECT_FALSE(PsdDecoder().decode(file));
    }
    // An unknown colour mode also fails the content test, but decode throws for it instead of
    // returning nothing.
    EXPECT_FALSE(PsdDecoder().isValidFile(mode5));
    EXPECT_EQ(failureOf(mode5).rfind("Invalid image data: ", 0), 0u);
    EXPECT_EQ(PsdImage(psdFile({3, 2, 1, 8, 9}, planes)).colorMode, PsdColorMode::lab);
}

// An RGBA document of 2 × 1 with two layers. Layer 1 has a 1 × 1 user mask beside its 2 × 1
// colour planes: each plane is found by its stored length, so layer 2's planes read right.
Bytes twoLayerFile() {
    // The mask's stored length is 3, against 4 for the other planes. A reader that worked out the
    // length from the layer's size would take one byte too many and shift everything behind it.
    // The transparency plane comes first in the file, so channels must be matched by id and not by
    // position.
    const auto first = layer(2, 1,
                             {{-1, rawPlane({255, 0})},
                              {0, rawPlane({10, 11})},
                              {1, rawPlane({12, 13})},
                              {2, rawPlane({14, 15})},
                              {-2, rawPlane({99})}});
    // Without a transparency channel this layer's image has three channels, which the byte counts
    // below rely on.
    const auto second =
        layer(1, 1, {{0, rawPlane({20})}, {1, rawPlane({21})}, {2, rawPlane({22})}});
    return psdFile({4}, rawPlanes({{1, 2}, {3, 4}, {5, 6}, {7, 8}}),
                   layerInfo(-2, {first, second}));
}

// The merged image's planes and image, and the layers' beside them, are counted against the
// decoder's byte limits before they are made; layers past them are dropped.
TEST(PsdDecoder, PlanesAndImagesWithinTheLimits) {
    const Bytes rgb = psdFile({}, rawPlanes({{1, 2}, {3, 4}, {5, 6}}));
    // Two pixels of three planes take 6 bytes, as planes and again as an image. A limit of 5 fails
    // on either count, and a limit of exactly 6 passes.
    EXPECT_EQ(failureOf(rgb, {.maxBufferBytes = 5}),
              "PSD planes of 6 bytes exceed the maximum of 5 bytes");
    EXPECT_EQ(failureOf(rgb, {.maxImageBytes = 5}),
              "PSD images of 6 bytes exceed the maximum of 5 bytes");
    EXPECT_EQ(failureOf(rgb, {.maxImageBytes = 6, .maxBufferBytes = 6}), "(no exception)");

    // 8 merged bytes, then layers of 2 × 1 × 5 and 1 × 1 × 3.
    const Bytes file = twoLayerFile();
    // The sum is 8 + 10 + 3 = 21 bytes, so 21 is the smallest limit that holds everything and 20
    // is one short.
    for (const int64_t limit : {int64_t{20}, int64_t{21}}) {
        for (const bool planes : {true, false}) {
            DecodeLimits limits;
            (planes ? limits.maxBufferBytes : limits.maxImageBytes) = limit;
            PsdImage psd(file, limits);
            ASSERT_TRUE(psd.decode());
            // At 20 the merged data and the first layer would fit with 18 bytes, yet both layers
            // are dropped: the layers are kept together or not at all.
            EXPECT_EQ(psd.layers.size(), limit == 21 ? 2u : 0u) << limit << planes;
            EXPECT_TRUE(psd.mergedImage) << limit << planes;
        }
    }
}

TEST(PsdDecoder, DecodesOncePerStart) {
    const Bytes file = psdFile({}, rawPlanes({{1, 2}, {3, 4}, {5, 6}}));
    PsdDecoder decoder;
    EXPECT_EQ(decoder.numFrames(), 0);
    ASSERT_TRUE(decoder.startDecode(file));
    EXPECT_EQ(decoder.numFrames(), 1);
    EXPECT_TRUE(decoder.decodeFrame(0));
    // The first call uses up the started file, so a second gives no image until startDecode runs
    // again. decode starts the file itself and can therefore be repeated.
    EXPECT_FALSE(decoder.decodeFrame(0));
    EXPECT_TRUE(decoder.decode(file));
    EXPECT_TRUE(decoder.decode(file));
}

TEST(PsdDecoder, ImageResources) {
    Bytes resources;
    putText(resources, "8BIM");
    put16(resources, 1005);
    resources.insert(resources.end(), {0, 0});  // empty name, padded
    put32(resources, 3);
    resources.insert(resources.end(), {1, 2, 3, 0});  // odd size, padded
    // An entry with another signature is stepped over and not kept, which is why two resources are
    // expected from three entries. Finding 1036 behind it shows that its name and size were still
    // read correctly.
    putText(resources, "MeSa");
    put16(resources, 7);
    resources.insert(resources.end(), {1, 'x'});  // odd name length: no pad
    put32(resources, 0);
    putText(resources, "8BIM");
    put16(resources, 1036);
    resources.insert(resources.end(), {0, 0});
    put32(resources, 0);
    const Bytes file = psdFile({}, rawPlanes({{1, 2}, {3, 4}, {5, 6}}), {}, resources);
    PsdImage psd(file);
    ASSERT_TRUE(psd.decode());
    ASSERT_EQ(psd.imageResources.size(), 2u);
    EXPECT_TRUE(psd.imageResources.count(1005));
    EXPECT_TRUE(psd.imageResources.count(1036));
}

TEST(PsdDecoder, Layers) {
    const Bytes merged = rawPlanes({{1, 2}, {3, 4}, {5, 6}, {7, 8}});
    const Bytes file = twoLayerFile();
    PsdImage psd(file);
    ASSERT_TRUE(psd.decode());
    ASSERT_EQ(psd.layers.size(), 2u);
    ASSERT_TRUE(psd.layers[0].layerImage);
    ASSERT_TRUE(psd.layers[1].layerImage);
    // The image has five channels, one for each plane of the layer. The fifth stays 0 and does not
    // show the mask's 99, and the second pixel keeps its colours although its alpha is 0.
    EXPECT_EQ(samples(*psd.layers[0].layerImage),
              (std::vector<int>{10, 12, 14, 255, 0, 11, 13, 15, 0, 0}));
    EXPECT_EQ(samples(*psd.layers[1].layerImage), (std::vector<int>{20, 21, 22}));
    EXPECT_TRUE(psd.layers[0].isVisible());

    // Faulty layer records do not fail a file whose merged image reads.
    const struct {
        const char* name;
        Bytes info;
        // What the PsdLayer constructor must throw when given the record alone. The four
        // characters of a bad signature are printed in hex, so "8BIN" appears as 3842494e.
        std::string layerMessage;
    } faulty[] = {
        {"filler 1", layerInfo(1, {layer(1, 1, {}, {}, 1)}), "Invalid PSD layer data"},
        {"blend signature", layerInfo(1, {layer(1, 1, {}, {}, 0, "8BIN")}),
         "Invalid PSD layer signature: 3842494e"},
        {"block signature", layerInfo(1, {layer(1, 1, {}, extraData(block("luni", {}, "8B64")))}),
         "PSD invalid signature for layer additional data: 38423634"},
        {"section divider", layerInfo(1, {layer(1, 1, {}, extraData(block("lsct", Bytes(12, 0))))}),
         "Invalid key in layer additional data"},
        {"negative width", layerInfo(1, {layer(-3, 2, {})}), "Invalid image dimensions -3x2"},
        {"layers beyond the limit",
         layerInfo(2, {layer(10000, 10000, {}), layer(13000, 13000, {})}),
         "Animation frames exceed the maximum of 268435456 pixels"},
        {"records cut off", Bytes{0, 5, 0, 0}, ""},
    };
    // The two layers over the limit have 100 and 169 million pixels. Each is under 268435456 by
    // itself, so it is their sum that must be checked.
    for (const auto& f : faulty) {
        const Bytes faultyFile = psdFile({4}, merged, f.info);
        PsdImage doc(faultyFile);
        ASSERT_TRUE(doc.decode()) << f.name;
        EXPECT_TRUE(doc.layers.empty()) << f.name;
        ASSERT_TRUE(doc.mergedImage) << f.name;
        EXPECT_EQ(samples(*doc.mergedImage)[0], 1) << f.name;
        // Faults in sizes and the cut-off list are checked through the document alone; the
        // remaining cases go on to parse their record directly.
        if (f.layerMessage.empty() || f.layerMessage.rfind("Invalid image", 0) == 0 ||
            f.layerMessage.rfind("Animation", 0) == 0) {
            continue;
        }
        InputBuffer input(f.info, true);
        // Skips the layer count, so the input stands at the first record, where the PsdLayer
        // constructor begins reading.
        input.skip(2);
        try {
            PsdLayer record(input);
            ADD_FAILURE() << f.name;
        } catch (const ImageException& e) {
            EXPECT_EQ(e.message(), f.layerMessage) << f.name;
        }
    }
}

TEST(PsdLayer, AdditionalDataAndEffects) {
    // lrFX: a drop shadow whose declared size is larger than its fields, an unknown key, then a
    // solid fill; each entry starts where the size of the one before says.
    Bytes effects;
    put16(effects, 0);
    put16(effects, 3);
    // The size covers the version and everything after it. The bytes behind the version are 0xEE,
    // so an entry read from the wrong place would not show the expected version 2.
    auto entry = [&](const std::string& key, uint32_t version, size_t size) {
        putText(effects, "8BIM");
        putText(effects, key);
        put32(effects, static_cast<uint32_t>(size));
        Bytes body;
        put32(body, version);
        body.resize(size, 0xEE);
        effects = cat({effects, body});
    };
    entry("dsdw", 2, 60);  // 51 bytes of fields
    entry("xxxx", 0, 5);
    entry("sofi", 2, 38);  // 34 bytes of fields
    // The divider holds its type, a signature with a blend key, and a subtype, 16 bytes in all.
    // The signature must be 8BIM; Layers shows that zeros in its place are refused.
    Bytes divider;
    put32(divider, 3);
    putText(divider, "8BIMnorm");
    put32(divider, 1);
    const Bytes extra =
        extraData(cat({block("lrFX", effects), block("lsct", divider), block("luni", {1, 2, 3})}));
    const auto [record, planes] = layer(1, 1, {}, extra);
    InputBuffer input(record, true);
    PsdLayer psdLayer(input);
    // The record must be used up exactly, including the pad byte behind the three bytes of luni.
    EXPECT_TRUE(input.atEnd());
    // The unknown key gives no effect, but its 5 bytes must be stepped over for the solid fill to
    // be found.
    ASSERT_EQ(psdLayer.effects.size(), 2u);
    EXPECT_EQ(psdLayer.effects[0]->version, 2u);
    EXPECT_EQ(psdLayer.effects[1]->version, 2u);
    // The lrFX block is counted here as well, although its content is also parsed into effects.
    EXPECT_EQ(psdLayer.additionalData.size(), 3u);
    EXPECT_TRUE(psdLayer.additionalData.count("lsct"));
    EXPECT_TRUE(psdLayer.additionalData.count("luni"));
}

}  // namespace
}  // namespace codec
