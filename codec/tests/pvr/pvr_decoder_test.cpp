/*
 * Texture files are assembled in memory from packets and 52-byte headers, decoded, and compared
 * with pixel values worked out by hand. Modulation word and colour word make up an 8-byte packet,
 * packets make up pixel data, and a header goes in front unless the raw layout or the static 4-bit
 * decoders are under test. Results come in three kinds that the tests keep apart: an image, an
 * empty result for a layout that is not decoded, and an exception for damaged data. The later
 * tests use packets that are all alike, or all black but one, so that block order and blending can
 * be read from single pixels. The last test goes below the decoder and edits packet fields in
 * place.
 */
#include "formats/pvr_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/pvr/pvr_info.h"
#include "formats/pvr/pvr_packet.h"
#include "support/expect_failure.h"
#include "util/image_exception.h"

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;
using Rgba = std::array<int, 4>;

// Byte by byte: an insert after the 52-byte header gets a false array-bounds warning from gcc 12
// at -O3.
void append(Bytes& b, const Bytes& more) {
    for (const uint8_t v : more) b.push_back(v);
}

// Overwrites four bytes that already exist, lowest byte first, and never grows the vector, so at +
// 4 must not pass b.size(). Callers size the buffer beforehand.
void putLe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A colour word: punch-through bit, endpoint A (14 bits) and B (15 bits) with their opaque bits.
uint32_t colorWord(bool punch, uint32_t a, bool aOpaque, uint32_t b, bool bOpaque) {
    // Nothing is masked, so a must fit 14 bits and b 15 bits; a larger a would spill into its own
    // opaque bit at position 15. For example a = 0x3FFF opaque with b = 0 opaque gives 0x7FFE |
    // 0x8000 | 0x80000000 = 0x8000FFFE.
    return static_cast<uint32_t>(punch) | a << 1 | static_cast<uint32_t>(aOpaque) << 15 | b << 16 |
           static_cast<uint32_t>(bOpaque) << 31;
}

// count packets, each with the same modulation word and colour word.
Bytes texture(size_t count, uint32_t modulation, uint32_t color) {
    // A packet takes 8 bytes, modulation word first and colour word 4 bytes later. Tests that
    // patch one packet's colour rely on that and write at 8 * n + 4.
    Bytes b(count * 8);
    for (size_t n = 0; n < count; ++n) {
        putLe32(b, 8 * n, modulation);
        putLe32(b, 8 * n + 4, color);
    }
    return b;
}

// Header words that are not set here stay zero. The pixel bytes are appended without being checked
// against the sizes and bit count, so tests can pass too few of them on purpose.
Bytes pvr2(uint32_t width, uint32_t height, uint32_t flags, uint32_t bitCount, uint32_t surfaces,
           const Bytes& pixels, uint32_t alphaMask = 0) {
    Bytes b(52);
    putLe32(b, 0, 52);
    // Height is stored before width, the reverse of the parameter order; square test images would
    // not show a swap.
    putLe32(b, 4, height);
    putLe32(b, 8, width);
    putLe32(b, 16, flags);
    putLe32(b, 24, bitCount);
    putLe32(b, 40, alphaMask);
    putLe32(b, 44, Pvr2Info::kTag);
    putLe32(b, 48, surfaces);
    append(b, pixels);
    return b;
}

// The metadata length goes into the last header word, and the texture data starts at 52 plus that
// length. As in the version 2 builder, words left alone are zero and no size is checked.
Bytes pvr3(uint32_t width, uint32_t height, uint32_t format, uint32_t order, const Bytes& metadata,
           const Bytes& data) {
    Bytes b(52);
    putLe32(b, 0, Pvr3Info::kVersion);
    putLe32(b, 8, format);
    putLe32(b, 12, order);
    putLe32(b, 24, height);
    putLe32(b, 28, width);
    putLe32(b, 48, static_cast<uint32_t>(metadata.size()));
    append(b, metadata);
    append(b, data);
    return b;
}

Rgba pixelAt(const Image& image, int x, int y) {
    const auto* p = image.toUint8List().data() + static_cast<size_t>(y) * image.rowStride() +
                    static_cast<size_t>(x) * image.numChannels();
    // Channels the image lacks stay -1, a value no 8-bit sample can have. Comparing a whole Rgba
    // therefore also tells a three-channel pixel from one with alpha 0.
    Rgba v{-1, -1, -1, -1};
    for (int c = 0; c < image.numChannels(); ++c) v[c] = p[c];
    return v;
}

// The decoded image is dropped, since only the message matters. Callers test its start with
// rfind(prefix, 0) == 0, which looks for the prefix at position 0 alone.
std::string failureOf(const Bytes& file) {
    return test::failureMessage([&] { PvrDecoder().decode(file); });
}

TEST(PvrDecoder, RecognisesHeaders) {
    Bytes apple(128, 0);
    Bytes appleTagged = apple;
    // This word is the only difference from the accepted 128-byte file, so the case pins it as a
    // reason for refusal. It sits at offset 40, whereas pvr2 writes its tag at 44.
    putLe32(appleTagged, 40, Pvr2Info::kTag);
    Bytes word1(64, 0);
    word1[0] = 1;
    Bytes word1Long(2048, 0);
    word1Long[0] = 1;
    const struct {
        const char* name;
        Bytes bytes;
        bool valid;
    } cases[] = {
        {"raw 16 x 16", apple, true},
        {"raw with the version 2 tag", appleTagged, false},
        {"raw first word 1", word1, false},
        {"raw first word 1, 2048 bytes", word1Long, false},
        {"raw 2-bit length", Bytes(64, 0), false},
        {"raw 32 bytes", Bytes(32, 0), false},
        {"version 3", pvr3(8, 8, 2, 0, {}, {}), true},
        {"version 3 cut", Bytes(51, 0x50), false},
        {"version 2", pvr2(1, 1, 22, 8, 1, {7}), true},
        {"version 2 without tag", Bytes(60, 0), false},
    };
    for (const auto& c : cases) {
        PvrDecoder decoder;
        EXPECT_EQ(decoder.isValidFile(c.bytes), c.valid) << c.name;
    }
    // A power-of-two length shorter than the raw header is a read past the end.
    Bytes shortRaw(16, 0);
    EXPECT_FALSE(PvrDecoder().isValidFile(shortRaw));
    EXPECT_EQ(failureOf(shortRaw).rfind("Invalid image data: ", 0), 0u);
}

TEST(PvrDecoder, Version2PixelTypes) {
    // Every pixel of a 2 x 2 image holds the same stored value.
    const struct {
        // Written to the flags word as it stands. Samples are shifted up without filling the low
        // bits: type 16 reads bytes 0x21, 0x43 as 0x4321 and yields 4 × 16 = 64, then 48, 32 and
        // 16, so a full 4-bit sample gives 240 and a full 5-bit one 248.
        uint32_t type;
        Bytes pixel;
        int channels;
        Rgba expected;
    } cases[] = {
        {16, {0xFF, 0xFF}, 4, {240, 240, 240, 240}},
        {16, {0x21, 0x43}, 4, {64, 48, 32, 16}},
        {17, {0x01, 0x00}, 4, {0, 0, 0, 255}},
        {17, {0xFE, 0xFF}, 4, {248, 248, 248, 0}},
        {18, {1, 2, 3, 4}, 4, {1, 2, 3, 4}},
        {19, {0xFF, 0xFF}, 3, {248, 252, 248, -1}},
        {19, {0x1F, 0xF8}, 3, {248, 0, 248, -1}},
        {20, {0x1F, 0x00}, 3, {248, 0, 0, -1}},
        {20, {0x00, 0x7C}, 3, {0, 0, 248, -1}},
        {21, {9, 8, 7}, 3, {9, 8, 7, -1}},
        {22, {77}, 1, {77, -1, -1, -1}},
        // Luminance in the low byte, alpha in the high byte.
        {23, {0x80, 0x40}, 4, {128, 128, 128, 64}},
    };
    for (const auto& c : cases) {
        Bytes pixels;
        for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), c.pixel.begin(), c.pixel.end());
        // Derived from the stored pixel, so the header's bit count agrees with the data: two bytes
        // per pixel give 16.
        const auto bits = static_cast<uint32_t>(8 * c.pixel.size());
        std::optional<Image> image = PvrDecoder().decode(pvr2(2, 2, c.type, bits, 1, pixels));
        ASSERT_TRUE(image) << c.type;
        EXPECT_EQ(image->numChannels(), c.channels) << c.type;
        EXPECT_EQ(image->format(), Format::uint8);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) EXPECT_EQ(pixelAt(*image, x, y), c.expected) << c.type;
        }
    }
    // Row order: the second stored pixel is (1, 0), the third (0, 1).
    std::optional<Image> ordered = PvrDecoder().decode(pvr2(2, 2, 22, 8, 1, {1, 2, 3, 4}));
    ASSERT_TRUE(ordered);
    EXPECT_EQ(pixelAt(*ordered, 1, 0)[0], 2);
    EXPECT_EQ(pixelAt(*ordered, 0, 1)[0], 3);
}

TEST(PvrDecoder, Version2LayoutsThatGiveNoImage) {
    // Exactly 4 × 4 pixels of 4 bytes, so a refusal in the cases that use it comes from the header
    // and not from a lack of data.
    const Bytes pixels(64, 0);
    const struct {
        const char* name;
        Bytes file;
        // False means an empty result without an exception; a throw would fail the test. A surface
        // count of 0 is accepted for a flat texture but not together with the cube map flag.
        bool decodes;
    } cases[] = {
        {"one surface", pvr2(4, 4, 18, 32, 1, pixels), true},
        {"two surfaces", pvr2(4, 4, 18, 32, 2, pixels), false},
        {"no surface count, cube map", pvr2(4, 4, 18 | 0x1000, 32, 0, pixels), false},
        {"no surface count, flat", pvr2(4, 4, 18, 32, 0, pixels), true},
        {"63 bytes for 4 x 4 x 32 bits", pvr2(4, 4, 18, 32, 1, Bytes(63, 0)), false},
        {"type 24", pvr2(4, 4, 24, 2, 1, pixels), false},
        {"type 26", pvr2(4, 4, 26, 32, 1, pixels), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PvrDecoder().decode(c.file).has_value(), c.decodes) << c.name;
    }
    // A bit count that understates the type leaves too few bytes for its pixels.
    EXPECT_EQ(failureOf(pvr2(4, 4, 18, 8, 1, Bytes(16, 0))).rfind("Invalid image data: ", 0), 0u);
    // 20000 × 20000 is 400000000 pixels, above the limit. The file carries no pixel bytes, yet the
    // size message is expected, so the limit must be checked before missing data can lead to an
    // empty result.
    EXPECT_EQ(failureOf(pvr2(20000, 20000, 18, 32, 1, {})),
              "Image dimensions 20000x20000 exceed the maximum of 268435456 pixels");
    EXPECT_EQ(failureOf(pvr2(0, 4, 18, 32, 1, {})), "Invalid image dimensions 0x4");
}

TEST(PvrDecoder, Version3AndRawTextures) {
    const uint32_t white = 0xFFFFFFFE;  // both endpoints opaque white
    const Bytes data = texture(4, 0, white);
    // Five bytes put the packets at offset 57. A decoder that ignored the metadata length would
    // start inside the metadata and read shifted colour words.
    const Bytes metadata = {1, 2, 3, 4, 5};
    const struct {
        const char* name;
        Bytes file;
        int channels;  // 0: no image
    } cases[] = {
        {"RGB", pvr3(8, 8, 2, 0, {}, data), 3},
        {"RGBA after metadata", pvr3(8, 8, 3, 0, metadata, data), 4},
        {"format 0", pvr3(8, 8, 0, 0, {}, data), 0},
        {"uncompressed layout", pvr3(8, 8, 'r', 8, {}, data), 0},
        {"version 2 PVRTC, RGB", pvr2(8, 8, 25, 4, 1, data), 3},
        {"version 2 PVRTC, alpha mask", pvr2(8, 8, 25, 4, 1, data, 1), 4},
    };
    for (const auto& c : cases) {
        std::optional<Image> image = PvrDecoder().decode(c.file);
        ASSERT_EQ(image.has_value(), c.channels != 0) << c.name;
        if (!image) continue;
        EXPECT_EQ(image->numChannels(), c.channels) << c.name;
        EXPECT_EQ(image->width(), 8);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                EXPECT_EQ(pixelAt(*image, x, y)[1], 255) << c.name << " " << x << "," << y;
            }
        }
    }
    // Metadata that runs past the file.
    Bytes cut = pvr3(8, 8, 2, 0, {}, data);
    // The file is 84 bytes long, 52 of header and four packets, so a length of 1000 puts the data
    // start far beyond its end.
    putLe32(cut, 48, 1000);
    EXPECT_EQ(failureOf(cut).rfind("Invalid image data: ", 0), 0u);

    // A raw texture: 16 x 16 from its 128 bytes, with alpha.
    Bytes raw = texture(16, 0, white);
    putLe32(raw, 0, 0);
    std::optional<Image> image = PvrDecoder().decode(raw);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 16);
    EXPECT_EQ(image->height(), 16);
    EXPECT_EQ(pixelAt(*image, 15, 15), (Rgba{255, 255, 255, 255}));
}

TEST(Pvrtc, UniformTexturesAndModulation) {
    // Every packet alike, so the interpolation returns the packet's own endpoints.
    const uint32_t whiteA = 0x3FFF;
    const struct {
        const char* name;
        uint32_t color;
        // Selects the mix of endpoints A and B in eighths. Plain packets weigh A by 8, 5, 3, 0:
        // 255 × 5 / 8 is cut to 159 and 255 × 3 / 8 to 95. Punch-through packets use 8, 4, 4, 0,
        // and value 2 also sets alpha to 0.
        int modulation;
        Rgba expected;
    } cases[] = {
        {"zeros", 0, 0, {0, 0, 0, 0}},
        {"opaque black", colorWord(false, 0, true, 0, true), 2, {0, 0, 0, 255}},
        {"opaque white", 0xFFFFFFFE, 1, {255, 255, 255, 255}},
        {"punch 0", colorWord(true, whiteA, true, 0, true), 0, {255, 255, 255, 255}},
        {"punch 1", colorWord(true, whiteA, true, 0, true), 1, {127, 127, 127, 255}},
        {"punch 2", colorWord(true, whiteA, true, 0, true), 2, {127, 127, 127, 0}},
        {"punch 3", colorWord(true, whiteA, true, 0, true), 3, {0, 0, 0, 255}},
        {"plain 0", colorWord(false, whiteA, true, 0, true), 0, {255, 255, 255, 255}},
        {"plain 1", colorWord(false, whiteA, true, 0, true), 1, {159, 159, 159, 255}},
        {"plain 2", colorWord(false, whiteA, true, 0, true), 2, {95, 95, 95, 255}},
        {"plain 3", colorWord(false, whiteA, true, 0, true), 3, {0, 0, 0, 255}},
        // A translucent: alpha 3, colour 8, 4, 2 → 109; 136, 68, 72.
        {"translucent A",
         colorWord(false, 3 << 11 | 8 << 7 | 4 << 3 | 2, false, 0, false),
         0,
         {136, 68, 72, 109}},
        // B opaque 31, 16, 1 → 255, 131, 8; B translucent alpha 5, colour 1, 2, 15.
        {"opaque B",
         colorWord(false, 0, false, 31 << 10 | 16 << 5 | 1, true),
         3,
         {255, 131, 8, 255}},
        {"translucent B",
         colorWord(false, 0, false, 5 << 12 | 1 << 8 | 2 << 4 | 15, false),
         3,
         {17, 34, 255, 182}},
    };
    for (const auto& c : cases) {
        uint32_t modulation = 0;
        // Two bits per pixel, so the value is repeated for the 16 pixels of a block; 2 becomes
        // 0xAAAAAAAA.
        for (int k = 0; k < 16; ++k) modulation |= static_cast<uint32_t>(c.modulation) << (2 * k);
        const Bytes data = texture(16, modulation, c.color);
        const Image rgba = PvrDecoder::decodeRgba4bpp(16, 16, data);
        const Image rgb = PvrDecoder::decodeRgb4bpp(16, 16, data);
        ASSERT_EQ(rgba.numChannels(), 4);
        ASSERT_EQ(rgb.numChannels(), 3);
        // The two corners blend with blocks across the wrapped edges, while (5, 9) has its
        // neighbours inside the texture.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{5, 9}, std::pair{15, 15}}) {
            EXPECT_EQ(pixelAt(rgba, x, y), c.expected) << c.name;
            const Rgba e = c.expected;
            // The RGB decoder must give the same colours with alpha merely left out, not
            // multiplied in: "punch 2" keeps 127 although its alpha is 0.
            EXPECT_EQ(pixelAt(rgb, x, y), (Rgba{e[0], e[1], e[2], -1})) << c.name;
        }
    }
}

// A texture of black packets with one packet's endpoint A white.
Bytes onePacketWhite(size_t count, uint32_t packet) {
    Bytes data = texture(count, 0, colorWord(false, 0, true, 0, true));
    // Only the colour word changes. The modulation stays 0, which takes endpoint A alone, so the
    // black endpoint B of this packet never shows.
    putLe32(data, 8 * packet + 4, colorWord(false, 0x3FFF, true, 0, true));
    return data;
}

TEST(Pvrtc, PacketOrderAndWeights) {
    // Pixel (2, 2) of a block weighs only the block's own packet.
    const struct {
        int width, height;
        int bx, by;
        // Bits of the block position are interleaved with y lowest: (2, 1) is x = 10, y = 01 in
        // binary, giving 1001 = 9. In a rectangle, whole squares come first: with 8 × 2 blocks,
        // (7, 1) lies in the fourth square, 3 × 4 + 3 = 15.
        uint32_t packet;
    } cases[] = {
        {16, 16, 1, 0, 2},
        {16, 16, 0, 1, 1},
        {16, 16, 3, 3, 15},
        {16, 16, 2, 1, 9},
        // Rectangles: squares of the smaller side follow each other.
        {16, 8, 2, 0, 4},
        {16, 8, 1, 1, 3},
        {16, 8, 3, 1, 7},
        {8, 16, 0, 2, 4},
        {8, 16, 1, 3, 7},
        {32, 8, 7, 1, 15},
    };
    for (const auto& c : cases) {
        const size_t count = static_cast<size_t>(c.width / 4) * (c.height / 4);
        const Image image =
            PvrDecoder::decodeRgb4bpp(c.width, c.height, onePacketWhite(count, c.packet));
        // All blocks are visited, so a misplaced packet shows up twice, as a black block that
        // should be white and as a stray white one.
        for (int by = 0; by < c.height / 4; ++by) {
            for (int bx = 0; bx < c.width / 4; ++bx) {
                const int expected = (bx == c.bx && by == c.by) ? 255 : 0;
                EXPECT_EQ(pixelAt(image, 4 * bx + 2, 4 * by + 2)[0], expected)
                    << c.width << "x" << c.height << " block " << bx << "," << by;
            }
        }
        EXPECT_EQ(pvrtcPacketIndex(c.bx, c.by, c.width / 4, c.height / 4), c.packet);
    }

    // Bilinear weights around the white block (1, 1) = packet 3 of a 16 x 16 texture:
    // 16 × 255 × weight / 16 >> 7 with modulation 0 (wA = 8).
    const Image image = PvrDecoder::decodeRgb4bpp(16, 16, onePacketWhite(16, 3));
    const struct {
        // Along each axis a block's own packet counts 2, 3, 4, 3 out of 4 at offsets 0 to 3, and
        // the two axes multiply. Pixel (5, 5) is at offset 1 both ways: 3 × 3 = 9, and 255 × 9 × 8
        // >> 7 = 143.
        int x, y, value;
    } weights[] = {
        {4, 4, 63},   // 2 × 2 of 16
        {5, 4, 95},   // 3 × 2
        {6, 4, 127},  // 4 × 2
        {7, 4, 95},   // 3 × 2 (with block 2 as the right neighbour)
        {5, 5, 143},  // 3 × 3
        {2, 2, 0},    // block (0, 0) alone
        {3, 3, 15},   // 1 × 1 from the lower right
    };
    for (const auto& w : weights)
        EXPECT_EQ(pixelAt(image, w.x, w.y)[0], w.value) << w.x << "," << w.y;

    // The edges wrap: pixel (0, 0) of a 16 x 16 texture weighs block (3, 3) by 2 × 2.
    EXPECT_EQ(pixelAt(PvrDecoder::decodeRgb4bpp(16, 16, onePacketWhite(16, 15)), 0, 0)[0], 63);
}

TEST(Pvrtc, SmallAndShortTextures) {
    // Sides below 8 pixels are stored as two blocks each way; the image keeps its own size.
    const Bytes white = texture(4, 0, 0xFFFFFFFE);
    for (const auto& [w, h] : {std::pair{4, 4}, std::pair{2, 8}, std::pair{8, 1}}) {
        const Image image = PvrDecoder::decodeRgba4bpp(w, h, white);
        EXPECT_EQ(image.width(), w);
        EXPECT_EQ(image.height(), h);
        EXPECT_EQ(pixelAt(image, w - 1, h - 1), (Rgba{255, 255, 255, 255})) << w << "x" << h;
    }
    // Too few packets for the texture.
    EXPECT_THROW(PvrDecoder::decodeRgba4bpp(4, 4, texture(3, 0, 0)), std::out_of_range);
    // A 16 x 8 texture has 4 × 2 = 8 blocks, so seven packets are one short.
    EXPECT_THROW(PvrDecoder::decodeRgb4bpp(16, 8, texture(7, 0, 0)), std::out_of_range);
    // Three blocks each way interleave over 4 × 4 packet places: packet (2, 2) is number 12.
    EXPECT_THROW(PvrDecoder::decodeRgb4bpp(12, 12, texture(9, 0, 0)), std::out_of_range);
    // Only nine packets are used, but the highest number is 12, so 13 is the smallest count that
    // works. The places in between that belong to no block are never needed.
    EXPECT_NO_THROW(PvrDecoder::decodeRgb4bpp(12, 12, texture(13, 0, 0)));
    // Through decode the same shortage is reported as an image error with a message, unlike the
    // std::out_of_range that the static decoders let through.
    EXPECT_EQ(failureOf(pvr3(16, 16, 2, 0, {}, texture(15, 0, 0))).rfind("Invalid image data: ", 0),
              0u);
}

TEST(PvrPacket, FieldsAndColorWord) {
    const uint32_t word = colorWord(true, 0x2A5A, false, 0x5A5A, true);
    Bytes data = texture(3, 0x12345678, 0);
    putLe32(data, 8 * 2 + 4, word);
    const Bytes before = data;
    // The packet works on the bytes of data itself, which the checks below read back, so the
    // vector must stay alive and keep its size while the packet is in use.
    PvrPacket packet(data);
    packet.setIndex(2);
    // Counted in 32-bit words, two to a packet, so packet 2 starts at word 4.
    EXPECT_EQ(packet.wordIndex(), 4u);
    EXPECT_EQ(packet.modulationData(), 0x12345678u);
    EXPECT_TRUE(packet.usePunchthroughAlpha());
    EXPECT_EQ(packet.colorA(), 0x2A5Au);
    EXPECT_FALSE(packet.colorAIsOpaque());
    EXPECT_EQ(packet.colorB(), 0x5A5Au);
    EXPECT_TRUE(packet.colorBIsOpaque());
    EXPECT_EQ(packet.colorData(), word);
    EXPECT_EQ(data, before);  // selecting a packet changes nothing
    // Each setter writes the colour word back into the packet's own bytes, and only there.
    const auto storedWord = [&](size_t packetIndex) {
        // Assembles the word from raw bytes instead of asking the packet, so a setter that changed
        // only a remembered value would be caught.
        const size_t at = 8 * packetIndex + 4;
        return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
               uint32_t{data[at + 3]} << 24;
    };
    packet.setUsePunchthroughAlpha(false);
    EXPECT_EQ(storedWord(2), colorWord(false, 0x2A5A, false, 0x5A5A, true));
    packet.setColorA(0x1111);
    packet.setColorAIsOpaque(true);
    EXPECT_EQ(storedWord(2), colorWord(false, 0x1111, true, 0x5A5A, true));
    packet.setColorB(0x0F0F);
    packet.setColorBIsOpaque(false);
    EXPECT_EQ(storedWord(2), colorWord(false, 0x1111, true, 0x0F0F, false));
    // Packets 0 and 1 began with the same colour word, so a write that strayed into one of them
    // would make them differ.
    EXPECT_EQ(storedWord(1), storedWord(0));
    // Selecting the packet again must bring back the values just set, which shows that they
    // survive in the bytes.
    packet.setIndex(2);
    EXPECT_EQ(packet.colorB(), 0x0F0Fu);
    EXPECT_FALSE(packet.colorBIsOpaque());
}

}  // namespace
}  // namespace codec
