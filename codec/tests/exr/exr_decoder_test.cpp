// The decoder on hand-made files: the header's messages and limits, how channels become image
// channels and extra channels, and the block reading rules (stored blocks, block positions,
// subsampled channels).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "exr_test_util.h"
#include "formats/exr/exr_luma_chroma.h"
#include "formats/exr_decoder.h"
#include "support/expect_failure.h"
#include "util/image_exception.h"

namespace codec {
namespace {

using test::Bytes;
using test::ExrBlock;
using test::ExrChannelSpec;
using test::ExrFileSpec;
using test::halves;

// A 4 × 2 uncompressed file of the given channels whose two blocks, a row each, hold zeros.
ExrFileSpec zeroFile(std::vector<ExrChannelSpec> channels) {
    ExrFileSpec f;
    f.channels = std::move(channels);
    f.blocks = {{{0}, {}}, {{1}, {}}};
    for (uint32_t row = 0; row < 2; ++row) {
        size_t bytes = 0;
        for (const ExrChannelSpec& c : f.channels) {
            if (c.xSampling == 0 || c.ySampling == 0 || row % c.ySampling != 0) continue;
            bytes += (c.type == 1 ? 2 : 4) * (4 / c.xSampling);
        }
        f.blocks[row].data = Bytes(bytes, 0);
    }
    return f;
}

std::string decodeError(const Bytes& bytes, int64_t maxPixels = Decoder::defaultMaxPixels) {
    ExrDecoder decoder(maxPixels);
    try {
        decoder.decode(bytes);
    } catch (const ImageException& e) {
        return e.what();
    }
    return "no error";
}

uint16_t halfAt(const Image& image, int x, int y, int c) {
    return image.data()->dataAs<uint16_t>()[(y * image.width() + x) * image.numChannels() + c];
}

TEST(ExrDecoderTest, HeaderFailuresGiveTheirMessages) {
    struct Case {
        const char* name;
        ExrFileSpec file;
        std::string message;  // a message ending in ": " is a prefix
        int64_t maxPixels = Decoder::defaultMaxPixels;
    };
    const ExrChannelSpec r{"R"};
    std::vector<Case> cases;
    const auto add = [&](const char* name, auto change, std::string message,
                         int64_t maxPixels = Decoder::defaultMaxPixels) {
        ExrFileSpec f = zeroFile({r});
        change(f);
        cases.push_back({name, f, std::move(message), maxPixels});
    };
    add(
        "version 1", [](ExrFileSpec& f) { f.version = 1; }, "Cannot read version 1 image files.");
    add(
        "multi-part flag", [](ExrFileSpec& f) { f.flags = 16; },
        "The file format version number's flag field contains unrecognized flags.");
    add(
        "no data window", [](ExrFileSpec& f) { f.hasDataWindow = false; },
        "Error reading image header");
    add(
        "width 0",
        [](ExrFileSpec& f) {
            f.window[0] = 10;
            f.window[2] = 9;
            f.window[3] = 99;
        },
        "Invalid image dimensions 0x100");
    add(
        "deep tiles",
        [](ExrFileSpec& f) {
            f.attributes = {{"type", {'d', 'e', 'e', 'p', 't', 'i', 'l', 'e'}}};
        },
        "EXR Invalid type: deeptile");
    add(
        "tiled without tiles", [](ExrFileSpec& f) { f.flags = 2; }, "Invalid EXR tile size");
    add(
        "level mode 3",
        [](ExrFileSpec& f) {
            f.flags = 2;
            f.hasTiles = true;
            f.tile[0] = f.tile[1] = 4;
            f.tileMode = 3;
        },
        "Unknown LevelMode format.");
    add(
        "tile tables beyond the file",
        [](ExrFileSpec& f) {
            f.flags = 2;
            f.hasTiles = true;
            f.tile[0] = f.tile[1] = 1;
            f.blocks.clear();
        },
        "Truncated EXR data");
    add(
        "scan-line table beyond the file",
        [](ExrFileSpec& f) {
            f.window[3] = 1000;
            f.blocks.clear();
        },
        "Truncated EXR data");
    add(
        "compression 8", [](ExrFileSpec& f) { f.compression = 8; }, "Invalid image data: ");
    add(
        "pixel type 3", [](ExrFileSpec& f) { f.channels[0].type = 3; }, "Invalid image data: ");
    add(
        "sampling 0", [](ExrFileSpec& f) { f.channels[0].ySampling = 0; }, "Invalid image data: ");
    add(
        "b44", [](ExrFileSpec& f) { f.compression = 6; }, "B44 compression not yet supported.");
    add(
        "b44a stored",
        [](ExrFileSpec& f) {
            f.compression = 7;
            f.blocks = {{{0}, Bytes(16)}};
        },
        "B44 compression not yet supported.");
    add(
        "pixel limit", [](ExrFileSpec&) {}, "Image dimensions 4x2 exceed the maximum of 7 pixels",
        7);
    add(
        "extra channels beyond the limit",
        [](ExrFileSpec& f) {
            for (const char* n : {"Z", "U", "V"}) f.channels.push_back({n});
        },
        "EXR channels exceed the maximum of 24 pixels", 24);
    add(
        "block outside the window", [](ExrFileSpec& f) { f.blocks[1].header = {2}; },
        "EXR block outside the data window");
    add(
        "full blocks (a control)", [](ExrFileSpec& f) { f.blocks[1].data = Bytes(8); }, "no error");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::expectMessage(decodeError(c.file.build(), c.maxPixels), c.message);
    }
}

TEST(ExrDecoderTest, ChannelsBecomeImageAndExtraChannels) {
    struct Case {
        const char* name;
        std::vector<ExrChannelSpec> channels;
        int numChannels;
        Format format;
        std::vector<std::string> extras;
    };
    const std::vector<Case> cases = {
        {"ABGR half", {{"A"}, {"B"}, {"G"}, {"R"}}, 4, Format::float16, {}},
        {"last colour decides", {{"B"}, {"G"}, {"R", 2}}, 3, Format::float32, {}},
        {"uint", {{"B", 0}, {"G", 0}, {"R", 0}}, 3, Format::uint32, {}},
        {"luminance and chroma", {{"BY"}, {"RY"}, {"Y"}}, 3, Format::float16, {}},
        {"luminance, chroma and alpha", {{"A"}, {"BY"}, {"RY"}, {"Y", 2}}, 4, Format::float32, {}},
        {"Y and RY without BY is grey", {{"RY"}, {"Y"}}, 1, Format::float16, {"RY"}},
        {"the first layer with R, G and B",
         {{"Combined.A"},
          {"Combined.B"},
          {"Combined.G"},
          {"Combined.R", 2},
          {"Depth.Z"},
          {"Diffuse.B"},
          {"Diffuse.G"},
          {"Diffuse.R"}},
         4,
         Format::float32,
         {"Depth.Z", "Diffuse.B", "Diffuse.G", "Diffuse.R"}},
        {"a layer without alpha",
         {{"View.Layer.B"}, {"View.Layer.G"}, {"View.Layer.R"}},
         3,
         Format::float16,
         {}},
        {"Y alone is grey", {{"Y", 2}}, 1, Format::float32, {}},
        {"Y and A", {{"A"}, {"Y"}}, 2, Format::float16, {}},
        {"Z beside RGB", {{"B"}, {"G"}, {"R"}, {"Z", 2}}, 3, Format::float16, {"Z"}},
    };
    for (const Case& c : cases) {
        ExrDecoder decoder;
        std::optional<Image> image = decoder.decode(zeroFile(c.channels).build());
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->width(), 4) << c.name;
        EXPECT_EQ(image->numChannels(), c.numChannels) << c.name;
        EXPECT_EQ(image->format(), c.format) << c.name;
        std::vector<std::string> extras;
        if (image->extraChannels()) {
            for (const auto& [name, data] : *image->extraChannels()) extras.push_back(name);
        }
        EXPECT_EQ(extras, c.extras) << c.name;
    }
    // Channels that no rule maps to colour fail instead of giving a black picture.
    for (const std::vector<ExrChannelSpec>& channels : std::vector<std::vector<ExrChannelSpec>>{
             {{"A"}}, {{"Z"}}, {{"Diffuse.G"}, {"Diffuse.R"}, {"Gloss.B"}}, {{"RY"}, {"BY"}}}) {
        EXPECT_EQ(decodeError(zeroFile(channels).build()),
                  "EXR image without colour channels: no R, G, B or Y, and no layer with R, G "
                  "and B")
            << channels[0].name;
    }
    // An extra float channel keeps the stored singles.
    ExrFileSpec f = zeroFile({{"R"}, {"Z", 2}});
    test::LeWriter row;
    row.raw(halves({0x3C00, 0x4000, 0x4200, 0x4400}))
        .u32(0x3F800000)
        .u32(0x40490FDB)
        .u32(0)
        .u32(0xBF800000);
    f.blocks[0].data = row.bytes;
    std::optional<Image> image = ExrDecoder().decode(f.build());
    ASSERT_TRUE(image);
    const ImageData& z = *image->extraChannels()->at("Z");
    EXPECT_EQ(z.format(), Format::float32);
    EXPECT_EQ(z.dataAs<uint32_t>()[1], 0x40490FDBu);
    EXPECT_EQ(halfAt(*image, 3, 0, 0), 0x4400);
}

TEST(ExrDecoderTest, StoredBlocksAreUsedAsTheyAre) {
    // A block whose stored size is not below its uncompressed size holds its bytes uncompressed,
    // whatever the part's compression.
    for (int compression : {1, 2, 3, 4, 5}) {
        ExrFileSpec f;
        f.channels = {{"R"}};
        f.window[3] = 0;  // 4 × 1
        f.compression = compression;
        f.blocks = {{{0}, halves({0x3C00, 0x4000, 0x4200, 0x4400})}};
        ExrDecoder decoder;
        std::optional<Image> image = decoder.decode(f.build());
        ASSERT_TRUE(image) << compression;
        EXPECT_EQ(halfAt(*image, 0, 0, 0), 0x3C00) << compression;
        EXPECT_EQ(halfAt(*image, 3, 0, 0), 0x4400) << compression;
    }
}

TEST(ExrDecoderTest, BlocksAreReadAtTheRowTheirHeaderNames) {
    // Out of order and a window above the origin: every row lands where its block says.
    ExrFileSpec f;
    f.channels = {{"R"}};
    f.window[1] = -2;
    f.window[3] = 0;  // rows -2 .. 0
    f.blocks = {{{static_cast<uint32_t>(-1)}, halves({1, 2, 3, 4})},
                {{0}, halves({5, 6, 7, 8})},
                {{static_cast<uint32_t>(-2)}, halves({9, 10, 11, 12})}};
    std::optional<Image> image = ExrDecoder().decode(f.build());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->height(), 3);
    EXPECT_EQ(halfAt(*image, 0, 0, 0), 9);
    EXPECT_EQ(halfAt(*image, 3, 1, 0), 4);
    EXPECT_EQ(halfAt(*image, 0, 2, 0), 5);
    EXPECT_EQ(halfAt(*image, 3, 2, 0), 8);

    // A block that runs past the end of the file fails before the image is made, whether its
    // bytes could have held its lines (a zip block of one line) or not; so does a stored block
    // shorter than its lines.
    for (const int compression : {0, 2}) {
        f.compression = compression;
        Bytes cut = f.build();
        cut.resize(cut.size() - 2);
        EXPECT_EQ(decodeError(cut), "EXR block of 8 bytes runs past the end of the file")
            << compression;
    }
    f.compression = 0;
    Bytes negative = f.build();
    std::fill(negative.end() - 12, negative.end() - 8, uint8_t{0xFF});  // the last block's size
    EXPECT_EQ(decodeError(negative), "Invalid EXR block size -1");
    f.blocks[2].data = halves({9, 10});
    EXPECT_EQ(decodeError(f.build()), "EXR block of 4 bytes too small for its 8 bytes of pixels");
}

TEST(ExrDecoderTest, SubsampledChannelsHaveTheirOwnSamplesAndRows) {
    // C is sampled every second column and row: two samples on row 0, none on row 1. Y, the
    // grey channel, must not be shifted by it.
    ExrFileSpec f;
    f.channels = {{"C", 1, 2, 2}, {"Y"}};
    f.blocks = {{{0}, halves({100, 101, 1, 2, 3, 4})}, {{1}, halves({5, 6, 7, 8})}};
    std::optional<Image> image = ExrDecoder().decode(f.build());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->numChannels(), 1);
    EXPECT_EQ(halfAt(*image, 0, 0, 0), 1);
    EXPECT_EQ(halfAt(*image, 3, 0, 0), 4);
    EXPECT_EQ(halfAt(*image, 0, 1, 0), 5);
    EXPECT_EQ(halfAt(*image, 3, 1, 0), 8);
    const ImageData& c = *image->extraChannels()->at("C");
    const uint16_t* cv = c.dataAs<uint16_t>();
    EXPECT_EQ(cv[0], 100);
    EXPECT_EQ(cv[2], 101);
    EXPECT_EQ(cv[1], 0);
    EXPECT_EQ(cv[4], 0);
}

TEST(ExrDecoderTest, LuminanceAndChromaBecomeRgb) {
    // Y on every pixel, RY and BY on every second column and row: R = (RY + 1) Y, B = (BY + 1) Y
    // and G from the luminance weights, of the standard primaries or of the file's own.
    ExrFileSpec f;
    f.channels = {{"BY", 1, 2, 2}, {"RY", 1, 2, 2}, {"Y"}};
    // Row 0: BY -0.2, 0; RY 0.2, 0; Y 0.5, 0.5, 0.25, 0.25. Row 1: Y only.
    f.blocks = {{{0}, halves({0xB266, 0, 0x3266, 0, 0x3800, 0x3800, 0x3400, 0x3400})},
                {{1}, halves({0x3C00, 0x3C00, 0x3C00, 0x3C00})}};
    const auto expectRgb = [](const Image& image, int x, int y, double r, double g, double b) {
        const Pixel p = image.getPixel(x, y);
        EXPECT_NEAR(p[0], r, 2e-3) << x << "," << y;
        EXPECT_NEAR(p[1], g, 2e-3) << x << "," << y;
        EXPECT_NEAR(p[2], b, 2e-3) << x << "," << y;
    };
    std::optional<Image> image = ExrDecoder().decode(f.build());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->numChannels(), 3);
    EXPECT_EQ(image->extraChannels(), nullptr);
    const double r = 1.2 * 0.5, b = 0.8 * 0.5;
    expectRgb(*image, 0, 0, r, (0.5 - 0.2126 * r - 0.0722 * b) / 0.7152, b);
    // Column 1 lies halfway between the chroma of columns 0 and 2; row 1 has no chroma samples
    // of its own and no stored row after it: it takes row 0's.
    expectRgb(*image, 1, 0, 0.55, (0.5 - 0.2126 * 0.55 - 0.0722 * 0.45) / 0.7152, 0.45);
    expectRgb(*image, 0, 1, 1.2, (1 - 0.2126 * 1.2 - 0.0722 * 0.8) / 0.7152, 0.8);
    expectRgb(*image, 1, 1, 1.1, (1 - 0.2126 * 1.1 - 0.0722 * 0.9) / 0.7152, 0.9);
    // Chroma 0 is grey.
    expectRgb(*image, 2, 0, 0.25, 0.25, 0.25);
    expectRgb(*image, 3, 1, 1, 1, 1);
    // The weights of the standard primaries and of a file's own (here those of Adobe RGB).
    const std::array<double, 3> w = exrLuminanceWeights(std::nullopt);
    EXPECT_NEAR(w[0], 0.2126, 1e-4);
    EXPECT_NEAR(w[1], 0.7152, 1e-4);
    EXPECT_NEAR(w[2], 0.0722, 1e-4);
    const std::array<double, 3> adobe = exrLuminanceWeights(
        std::array<float, 8>{0.64f, 0.33f, 0.21f, 0.71f, 0.15f, 0.06f, 0.3127f, 0.3290f});
    EXPECT_NEAR(adobe[0], 0.2974, 1e-3);
    EXPECT_NEAR(adobe[1], 0.6273, 1e-3);
    EXPECT_NEAR(adobe[2], 0.0753, 1e-3);
}

TEST(ExrDecoderTest, DecodeFrameHandsOutTheLastFile) {
    ExrDecoder decoder;
    EXPECT_FALSE(decoder.decodeFrame(0));
    ExrFileSpec f = zeroFile({{"R"}});
    f.blocks[0].data = halves({1, 2, 3, 4});
    ASSERT_TRUE(decoder.startDecode(f.build()));
    EXPECT_THROW(decoder.startDecode(zeroFile({{"R", 3}}).build()), ImageException);
    std::optional<Image> image = decoder.decodeFrame(5);
    ASSERT_TRUE(image);
    EXPECT_EQ(halfAt(*image, 3, 0, 0), 4);
}

}  // namespace
}  // namespace codec
