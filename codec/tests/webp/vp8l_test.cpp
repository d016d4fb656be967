#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/webp/vp8l.h"
#include "formats/webp/webp_alpha.h"
#include "formats/webp/webp_filters.h"
#include "support/expect_failure.h"
#include "util/image_exception.h"

namespace codec {
namespace {

// Writes a lossless stream bit by bit, least significant bit first.
class BitWriter {
  public:
    void put(uint32_t value, int n) {
        for (int i = 0; i < n; ++i, ++pos_) {
            if (pos_ % 8 == 0) bytes.push_back(0);
            bytes.back() |= static_cast<uint8_t>(((value >> i) & 1) << (pos_ % 8));
        }
    }
    // A prefix code's bits, first bit of the code first.
    void code(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) put((code >> i) & 1, 1);
    }
    void header(int w, int h, int version = 0) {
        put(0x2F, 8);
        put(static_cast<uint32_t>(w - 1), 14);
        put(static_cast<uint32_t>(h - 1), 14);
        put(1, 1);
        put(static_cast<uint32_t>(version), 3);
    }
    // A simple code of one 8-bit symbol.
    void single(uint32_t symbol) {
        put(1, 1);
        put(0, 1);
        put(1, 1);
        put(symbol, 8);
    }
    // A normal code whose only non-zero lengths are 1 for symbols 0 and `second` (> 0, up to
    // 279): the code-length code has symbols 0 (code 0), 1 (code 10) and 18 (code 11).
    void literalAndSymbol(int second) {
        put(0, 1);
        put(0, 4);  // 4 code-length code lengths, in the order 17, 18, 0, 1
        for (const uint32_t len : {0u, 2u, 2u, 1u}) put(len, 3);
        // Symbol 0 and 18 share length 2 here: 18 → code 11, 0 → code 10, 1 → code 0.
        int runs = 0;
        std::vector<std::function<void()>> steps;
        steps.push_back([this] { code(0, 1); });  // symbol 0: length 1
        int zeros = second - 1;
        while (zeros > 0) {
            const int n = std::min(zeros, 138);
            if (n < 11) {
                for (int i = 0; i < n; ++i) steps.push_back([this] { code(2, 2); });
            } else {
                steps.push_back([this, n] {
                    code(3, 2);
                    put(static_cast<uint32_t>(n - 11), 7);
                });
            }
            zeros -= n;
        }
        steps.push_back([this] { code(0, 1); });  // symbol `second`: length 1
        runs = static_cast<int>(steps.size());
        // Stop after these codes: max symbols = 2 + (bits) with 2 + 2 * 3 = 8 bits.
        put(1, 1);
        put(3, 3);
        put(static_cast<uint32_t>(runs - 2), 8);
        for (auto& s : steps) s();
    }
    std::vector<uint8_t> bytes;

  private:
    int pos_ = 0;
};

std::optional<Image> decode(const std::vector<uint8_t>& bytes, WebPInfo& info) {
    InputBuffer input(bytes);
    return VP8L(input, info).decode();
}

std::string decodeError(const std::vector<uint8_t>& bytes) {
    WebPInfo info;
    return test::failureMessage([&] { decode(bytes, info); }, "");
}

// Header, no transform, no cache, no meta codes, then the five codes.
BitWriter plain(int w, int h) {
    BitWriter b;
    b.header(w, h);
    b.put(0, 1);
    b.put(0, 1);
    b.put(0, 1);
    return b;
}

TEST(VP8L, OneLiteralPixel) {
    BitWriter b = plain(1, 1);
    for (const uint32_t s : {0u, 255u, 0u, 128u, 0u}) b.single(s);
    WebPInfo info;
    const auto image = decode(b.bytes, info);
    ASSERT_TRUE(image.has_value());
    const auto px = image->toUint8List();
    EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 4),
              (std::vector<uint8_t>{255, 0, 0, 128}));
    EXPECT_EQ(info.format, WebPFormat::lossless);
    EXPECT_TRUE(info.hasAlpha);
}

TEST(VP8L, HeaderSignatureAndVersion) {
    BitWriter ok;
    ok.header(300, 2);
    BitWriter version;
    version.header(7, 9, 1);
    WebPInfo info;
    EXPECT_TRUE(VP8L(InputBuffer(ok.bytes), info).decodeHeader());
    EXPECT_EQ(info.width, 300);
    WebPInfo info2;
    EXPECT_FALSE(VP8L(InputBuffer(version.bytes), info2).decodeHeader());
    EXPECT_EQ(info2.width, 7);
    EXPECT_EQ(info2.height, 9);
    const std::vector<uint8_t> bad = {0x2E, 0, 0, 0, 0};
    WebPInfo info3;
    EXPECT_FALSE(VP8L(InputBuffer(bad), info3).decodeHeader());
}

// A 4 x 2 image: pixel 0 is a literal, then one back-reference of the given length symbol and
// distance symbol.
std::vector<uint8_t> copyStream(int lengthSymbol, int distSymbol, uint32_t lengthExtra = 0) {
    BitWriter b = plain(4, 2);
    b.literalAndSymbol(256 + lengthSymbol);
    for (const uint32_t s : {7u, 9u, 255u}) b.single(s);
    b.single(static_cast<uint32_t>(distSymbol));
    b.code(0, 1);  // literal green 0
    b.code(1, 1);  // the length symbol
    const int extra = lengthSymbol < 4 ? 0 : (lengthSymbol - 2) >> 1;
    b.put(lengthExtra, extra);
    const int distExtra = distSymbol < 4 ? 0 : (distSymbol - 2) >> 1;
    b.put(0, distExtra);
    // The rest: literals.
    for (int i = 0; i < 8; ++i) b.code(0, 1);
    return b.bytes;
}

TEST(VP8L, BackReferences) {
    WebPInfo info;
    // Length 5 (symbol 4, extra 0) at distance code 2 (the left pixel): six equal pixels.
    auto image = decode(copyStream(4, 1), info);
    ASSERT_TRUE(image.has_value());
    const auto px = image->toUint8List();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(px[i * 4 + 0], 7) << i;
        EXPECT_EQ(px[i * 4 + 3], 255) << i;
    }
    // Distance code 1 is the pixel above: before the first pixel in row 0, so no image.
    EXPECT_FALSE(decode(copyStream(0, 0), info).has_value());
    // Longer than what is left of the image.
    EXPECT_FALSE(decode(copyStream(10, 1, 3), info).has_value());
}

TEST(VP8L, MalformedStreams) {
    struct Case {
        std::string what;
        std::function<void(BitWriter&)> body;
        std::string error;
    };
    const auto codes = [](BitWriter& b, std::initializer_list<uint32_t> five) {
        for (const uint32_t s : five) b.single(s);
    };
    const std::vector<Case> cases = {
        {"subtract green twice",
         [](BitWriter& b) {
             b.put(1, 1);
             b.put(2, 2);
             b.put(1, 1);
             b.put(2, 2);
         },
         "Invalid Transform"},
        {"cache bits 0",
         [](BitWriter& b) {
             b.put(0, 1);
             b.put(1, 1);
             b.put(0, 4);
         },
         "Invalid Color Cache"},
        {"cache bits 12",
         [](BitWriter& b) {
             b.put(0, 1);
             b.put(1, 1);
             b.put(12, 4);
         },
         "Invalid Color Cache"},
        {"distance symbol above 39",
         [&](BitWriter& b) {
             b.put(0, 3);
             codes(b, {0, 0, 0, 0, 45});
         },
         "Invalid Huffman Codes"},
        {"all code lengths zero",
         [](BitWriter& b) {
             b.put(0, 3);
             b.put(0, 1);
             b.put(0, 4);
             for (int i = 0; i < 4; ++i) b.put(0, 3);
         },
         "Invalid Huffman Codes"},
        {"repeat past the alphabet",
         [](BitWriter& b) {
             b.put(0, 3);
             b.put(0, 1);
             b.put(0, 4);  // 17 and 18 of length 1
             for (const uint32_t len : {1u, 1u, 0u, 0u}) b.put(len, 3);
             b.put(0, 1);
             for (int i = 0; i < 3; ++i) {
                 b.code(1, 1);  // 18: 11 + 127 zeros
                 b.put(127, 7);
             }
         },
         "Invalid Huffman Codes"},
    };
    for (const Case& c : cases) {
        BitWriter b;
        b.header(5, 3);
        c.body(b);
        for (int i = 0; i < 8; ++i) b.put(0, 8);
        EXPECT_EQ(decodeError(b.bytes), c.error) << c.what;
    }
}

// Code lengths 1, 1, 1 (over-subscribed) and 1, 2 (incomplete) through the code-length code
// with symbols 0 (code 0), 1 (code 10) and 2 (code 11).
TEST(VP8L, OverSubscribedAndIncompleteCodes) {
    const std::vector<std::pair<std::vector<int>, bool>> cases = {
        {{1, 1, 1}, false}, {{1, 2}, false}, {{1, 1}, true}, {{1, 2, 2}, true}};
    for (const auto& [lengths, valid] : cases) {
        BitWriter b = plain(2, 1);
        b.put(0, 1);
        b.put(1, 4);  // 5 code-length code lengths: 17, 18, 0, 1, 2
        for (const uint32_t len : {0u, 0u, 1u, 2u, 2u}) b.put(len, 3);
        b.put(1, 1);  // max symbols: 2 + value of 2 bits
        b.put(0, 3);
        b.put(static_cast<uint32_t>(lengths.size() - 2), 2);
        for (const int len : lengths) len == 1 ? b.code(2, 2) : b.code(3, 2);
        for (const uint32_t s : {0u, 0u, 0u, 0u}) b.single(s);
        for (int i = 0; i < 4; ++i) b.put(0, 8);
        EXPECT_EQ(decodeError(b.bytes), valid ? "" : "Invalid Huffman Codes")
            << ::testing::PrintToString(lengths);
    }
}

TEST(VP8L, TruncatedStreamsNeverOverrun) {
    BitWriter b = plain(3, 3);
    b.literalAndSymbol(258);
    for (const uint32_t s : {1u, 2u, 3u, 1u}) b.single(s);
    for (int i = 0; i < 9; ++i) b.code(i % 2, 1);
    for (size_t n = 0; n <= b.bytes.size(); ++n) {
        // Exactly n bytes in their own allocation, so that a read past them is caught.
        std::vector<uint8_t> cut(b.bytes.begin(), b.bytes.begin() + static_cast<long>(n));
        WebPInfo info;
        try {
            decode(cut, info);
        } catch (const ImageException&) {
        }
    }
}

TEST(WebPFilters, UnfilterRows) {
    struct Case {
        int filter;
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;  // 3 x 2
    };
    const std::vector<Case> cases = {
        {1, {10, 5, 250, 1, 2, 3}, {10, 15, 9, 11, 13, 16}},
        {2, {10, 5, 250, 1, 2, 3}, {10, 15, 9, 11, 17, 12}},
        // Gradient: left + top - top-left, clamped.
        {3, {200, 56, 0, 100, 0, 0}, {200, 0, 0, 44, 0, 0}},
        // 100 + 200 - 10 clamps to 255 before the stored 10 is added.
        {3, {10, 190, 0, 90, 10, 0}, {10, 200, 200, 100, 9, 9}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = c.in;
        // Two bands of one row each, as the lossy decoder asks for them.
        WebPFilters::unfilters[c.filter](3, 2, 3, 0, 1, data.data());
        WebPFilters::unfilters[c.filter](3, 2, 3, 1, 1, data.data());
        EXPECT_EQ(data, c.out) << "filter " << c.filter;
    }
}

TEST(WebPAlpha, RawPlanes) {
    struct Case {
        uint8_t header;
        size_t dataBytes;
        bool ok;
    };
    const std::vector<Case> cases = {
        {0x00, 6, true},  {0x10, 6, true},   // level reduction decodes as is
        {0x40, 6, false},                    // reserved bit
        {0x00, 5, false},                    // one byte short
        {0x02, 6, false}, {0x20, 6, false},  // method 2, pre-processing 2
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> chunk = {c.header, 1, 2, 3, 4, 5, 6};
        chunk.resize(1 + c.dataBytes);
        // More bytes after the chunk's view are not part of it.
        chunk.push_back(99);
        WebPAlpha alpha(InputBuffer(chunk, false, 0, static_cast<int64_t>(1 + c.dataBytes)), 3, 2);
        std::vector<uint8_t> plane(6, 0);
        EXPECT_EQ(alpha.decode(0, 1, plane), c.ok) << int{c.header} << " " << c.dataBytes;
        EXPECT_FALSE(alpha.isAlphaDecoded);
        EXPECT_EQ(alpha.decode(1, 1, plane), c.ok);
        EXPECT_EQ(alpha.isAlphaDecoded, c.ok);
        if (c.ok) {
            EXPECT_EQ(plane, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
        }
    }
}

// A lossless plane of 8 x 2 with two palette levels (0x40 and 0x80), eight indexes per byte: the
// palette path. Each row is one packed pixel: a literal, or a back-reference to the row above.
std::vector<uint8_t> palettedAlpha() {
    BitWriter b;
    b.put(1, 8);  // header byte: method 1 (lossless), no filter
    b.put(1, 1);
    b.put(3, 2);  // colour indexing
    b.put(1, 8);  // 2 colours
    b.put(0, 1);  // colour map: no cache, one pixel value repeated, green 0x40
    for (const uint32_t s : {0x40u, 0u, 0u, 0u, 0u}) b.single(s);
    b.put(0, 1);            // no more transforms
    b.put(0, 1);            // no cache
    b.put(0, 1);            // no meta codes
    b.literalAndSymbol(2);  // green: 0 (code 0) or 2 (code 1); length and distance unused
    for (int i = 0; i < 4; ++i) b.single(0);
    b.code(1, 1);  // row 0: index byte 2 = levels 0x40, 0x80, 0x40, ...
    b.code(0, 1);  // row 1: index byte 0
    for (int i = 0; i < 4; ++i) b.put(0, 8);
    return b.bytes;
}

TEST(WebPAlpha, PalettedLosslessPlane) {
    const auto chunk = palettedAlpha();
    WebPAlpha alpha(InputBuffer(chunk), 8, 2);
    EXPECT_TRUE(alpha.use8b);
    std::vector<uint8_t> plane(16, 0);
    ASSERT_TRUE(alpha.decode(0, 2, plane));
    EXPECT_EQ(plane, (std::vector<uint8_t>{0x40, 0x80, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40,
                                           0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40}));
}

// A back-reference before the plane's first pixel fails the palette path as it fails the full
// path, rather than leaving the rest of the plane undecoded.
TEST(WebPAlpha, PalettedBadBackReferenceFails) {
    BitWriter b;
    b.put(1, 8);
    b.put(1, 1);
    b.put(3, 2);
    b.put(1, 8);
    b.put(0, 1);
    for (const uint32_t s : {0x40u, 0u, 0u, 0u, 0u}) b.single(s);
    b.put(0, 3);
    b.literalAndSymbol(256);                  // green: literal 0 or a copy of length 1
    for (int i = 0; i < 4; ++i) b.single(0);  // distance code 1: the pixel above
    b.code(1, 1);
    for (int i = 0; i < 4; ++i) b.put(0, 8);
    WebPAlpha alpha(InputBuffer(b.bytes), 8, 2);
    EXPECT_TRUE(alpha.use8b);
    std::vector<uint8_t> plane(16, 0);
    EXPECT_FALSE(alpha.decode(0, 2, plane));
}

}  // namespace
}  // namespace codec
