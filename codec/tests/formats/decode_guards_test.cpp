/*
 * Pins down how decoding fails and where its limits apply. guardDecode turns any failure into an
 * ImageException, and the Decoder base applies the same rule to its public entry points, shown
 * with a decoder whose protected bodies throw on demand. checkPixels tests one image's sides and
 * PixelBudget the sum over frames, both without letting a product wrap. The remaining tests follow
 * limits set on a decoder through the base class, into the EXIF reader and across copies.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "exif/exif_test_util.h"
#include "formats/decoder.h"
#include "formats/formats.h"
#include "formats/guard_decode.h"
#include "formats/jpeg_decoder.h"
#include "formats/max_pixels.h"
#include "jpeg/jpeg_test_files.h"
#include "support/expect_failure.h"
#include "util/image_exception.h"

namespace codec {
namespace {

std::string messageOf(const std::function<void()>& f) {
    return test::failureMessage(f);
}

TEST(GuardDecode, PassesResultsAndImageExceptionsAndWrapsOtherFailures) {
    EXPECT_EQ(guardDecode([] { return 7; }), 7);
    EXPECT_EQ(
        messageOf([] { guardDecode([]() -> int { throw ImageException("Invalid Block"); }); }),
        "Invalid Block");
    const std::string wrapped = messageOf(
        [] { guardDecode([]() -> int { throw std::out_of_range("index 9 outside 0..4"); }); });
    EXPECT_EQ(wrapped, "Invalid image data: index 9 outside 0..4");
    // Nested guards: the innermost wraps, the outer passes the ImageException on unchanged.
    const std::string nested = messageOf([] {
        guardDecode([] { return guardDecode([]() -> int { throw std::runtime_error("x"); }); });
    });
    EXPECT_EQ(nested, "Invalid image data: x");
    // An int has no message to carry over, so only the prefix is checked here; rfind with position
    // 0 matches at the start of the text or not at all.
    EXPECT_EQ(
        messageOf([] { guardDecode([]() -> int { throw 42; }); }).rfind("Invalid image data: ", 0),
        0u);
}

TEST(CheckPixels, SidesAndLimit) {
    EXPECT_EQ(messageOf([] { checkPixels(0, 5, 100); }), "Invalid image dimensions 0x5");
    // The fourth argument admits a side of 0, but a negative side is still refused.
    EXPECT_NO_THROW(checkPixels(0, 5, 100, true));
    EXPECT_EQ(messageOf([] { checkPixels(-1, 5, 100, true); }), "Invalid image dimensions -1x5");
    EXPECT_NO_THROW(checkPixels(10, 10, 100));
    EXPECT_EQ(messageOf([] { checkPixels(10, 11, 100); }),
              "Image dimensions 10x11 exceed the maximum of 100 pixels");
    // A limit of 0 or below switches the pixel check off, so even 10^10 pixels pass.
    EXPECT_NO_THROW(checkPixels(100000, 100000, 0));
    EXPECT_NO_THROW(checkPixels(100000, 100000, -5));
    EXPECT_EQ(messageOf([] { checkPixels(0, 5, 100, false, "JPEG"); }),
              "Invalid JPEG dimensions 0x5");
    EXPECT_EQ(messageOf([] { checkPixels(10, 11, 100, false, "JPEG"); }),
              "JPEG dimensions 10x11 exceed the maximum of 100 pixels");
    EXPECT_EQ(Decoder::defaultMaxPixels, 268435456);
}

TEST(CheckPixels, ProductOfLargeSidesDoesNotWrap) {
    // 2^32 × 2^32 wraps to 0 in 64 bits; 2^33 × 2^31 likewise. Both exceed any limit.
    const int64_t big = int64_t{1} << 32;
    EXPECT_THROW(checkPixels(big, big, Decoder::defaultMaxPixels), ImageException);
    EXPECT_THROW(checkPixels(big * 2, big / 2, Decoder::defaultMaxPixels), ImageException);
    const int64_t max = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(messageOf([=] { checkPixels(max, max, 1000); }),
              "Image dimensions " + std::to_string(max) + "x" + std::to_string(max) +
                  " exceed the maximum of 1000 pixels");
    // Here the product does not wrap to 0 but, read as a signed 64-bit number, to -8589934591,
    // which a plain comparison would take for less than the limit.
    EXPECT_THROW(checkPixels(4294967295LL, 4294967295LL, Decoder::defaultMaxPixels),
                 ImageException);
}

// A decoder whose own content test fails in the ways a bounds-checked read or an allocation can.
// Its decoding bodies run `body`.
class ThrowingDecoder : public Decoder {
  public:
    // Has to be set before isValidFile is called, since calling an empty std::function throws, and
    // that would look like a content test answering no.
    std::function<bool()> test;
    std::function<void()> body = [] {};

  protected:
    bool isValidContent(std::span<const uint8_t>) override { return test(); }
    const DecodeInfo* startDecodeContent(std::span<const uint8_t>) override {
        body();
        return nullptr;
    }
    std::optional<Image> decodeFrameContent(int) override {
        body();
        return std::nullopt;
    }
    std::optional<Image> decodeContent(std::span<const uint8_t>, std::optional<int>) override {
        body();
        return std::nullopt;
    }
};

TEST(DecoderBase, ContentTestFailuresAnswerNo) {
    ThrowingDecoder decoder;
    EXPECT_EQ(decoder.maxPixels, Decoder::defaultMaxPixels);
    // Whatever the content test throws, even a failed allocation or a plain int, counts as "not
    // this format". One decoder serves all cases, so a failed test must not spoil the next one.
    const std::function<bool()> tests[] = {
        [] { return false; },
        []() -> bool { throw std::out_of_range("index 9 outside 0..4"); },
        []() -> bool { throw ImageException("Invalid Block"); },
        []() -> bool { throw std::bad_alloc(); },
        []() -> bool { throw 42; },
    };
    for (const auto& t : tests) {
        decoder.test = t;
        EXPECT_FALSE(decoder.isValidFile({}));
    }
    decoder.test = [] { return true; };
    EXPECT_TRUE(decoder.isValidFile({}));
}

// The base guards every decoding entry point, so no decoder's body needs a guard of its own.
TEST(DecoderBase, EntryPointsLeaveEveryFailureAsImageException) {
    ThrowingDecoder decoder;
    const struct {
        std::function<void()> body;
        std::string message;
    } cases[] = {
        {[] { throw std::out_of_range("index 9 outside 0..4"); },
         "Invalid image data: index 9 outside 0..4"},
        {[] { throw ImageException("Invalid Block"); }, "Invalid Block"},
        {[] { throw 42; }, "Invalid image data: unknown error"},
    };
    for (const auto& c : cases) {
        decoder.body = c.body;
        // decodeFrame is called although startDecode has failed: the guard must hold for each
        // entry point by itself, not just in the usual order of calls.
        EXPECT_EQ(messageOf([&] { decoder.startDecode({}); }), c.message);
        EXPECT_EQ(messageOf([&] { decoder.decodeFrame(0); }), c.message);
        EXPECT_EQ(messageOf([&] { decoder.decode({}); }), c.message);
    }
}

TEST(DecoderBase, LimitSetThroughTheBaseReachesTheDecoder) {
    auto decoder = findDecoderForData(testing::kJpeg16x16);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->maxPixels, Decoder::defaultMaxPixels);
    // 16 × 16 is 256 pixels, so 255 is the largest limit that refuses the image and 256 the
    // smallest that admits it. The same decoder succeeds after its earlier failure once the limit
    // is raised.
    decoder->maxPixels = 255;
    EXPECT_EQ(messageOf([&] { decoder->decode(testing::kJpeg16x16); }),
              "JPEG dimensions 16x16 exceed the maximum of 255 pixels");
    decoder->maxPixels = 256;
    EXPECT_TRUE(decoder->decode(testing::kJpeg16x16).has_value());
    EXPECT_EQ(decoder->limits.maxPixels, 256);
}

// The EXIF limits reach the reader of the decoder that finds the block: a JPEG whose APP1
// block chains three directories.
TEST(DecoderBase, ExifLimitsReachTheReader) {
    exif_test::BlockBytes block(true);
    block.text("Exif").u8(0).header(8);  // "Exif", two zeros
    // Offsets in the block count from the TIFF header, which follows the 6 bytes of "Exif" and
    // zeros. A directory with one entry takes 2 + 12 + 4 = 18 bytes, so the first, at 14 - 6 = 8,
    // points to 26 and the second to 44. The third ends the chain with 0.
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t next = i < 2 ? static_cast<uint32_t>(block.size()) - 6 + 18 : 0;
        block.u16(1).entryShort(305, static_cast<uint16_t>(i + 1)).u32(next);
    }
    std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE1};
    // A JPEG segment's length includes its own two bytes but not the marker, and is stored high
    // byte first.
    const size_t length = block.size() + 2;
    jpeg.push_back(static_cast<uint8_t>(length >> 8));
    jpeg.push_back(static_cast<uint8_t>(length));
    jpeg.insert(jpeg.end(), block.bytes.begin(), block.bytes.end());
    // The start marker is already written, so the sample file's own two bytes are left out.
    jpeg.insert(jpeg.end(), testing::kJpeg16x16.begin() + 2, testing::kJpeg16x16.end());
    auto decoder = findDecoderForData(jpeg);
    ASSERT_NE(decoder, nullptr);
    const auto all = decoder->decode(jpeg);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(all->exif().keys(), (std::vector<std::string>{"ifd0", "ifd1", "ifd2"}));
    // Reaching the limit cuts the chain short but does not fail the decode: the first two
    // directories remain.
    decoder->limits.exif.maxDirectories = 2;
    EXPECT_EQ(decoder->decode(jpeg)->exif().keys(), (std::vector<std::string>{"ifd0", "ifd1"}));
}

// maxPixels names the pixel limit of its own decoder's limits, also in a copy.
TEST(DecoderBase, CopiesKeepTheirOwnLimits) {
    // Covers both ways of copying, construction (b) and assignment (c). A change through either
    // name of the limit must show under the other name of the same decoder and leave the decoder
    // it was copied from as it was.
    JpegDecoder a(100);
    JpegDecoder b = a;
    b.maxPixels = 7;
    JpegDecoder c;
    c = b;
    c.limits.maxPixels = 9;
    EXPECT_EQ(a.maxPixels, 100);
    EXPECT_EQ(b.limits.maxPixels, 7);
    EXPECT_EQ(c.maxPixels, 9);
    EXPECT_EQ(b.maxPixels, 7);
}

TEST(PixelBudget, SumsFramesAgainstTheLimit) {
    PixelBudget budget(100, "Animation frames");
    budget.add(10, 5);
    EXPECT_EQ(budget.remaining(), 50);
    budget.add(10, 5);
    EXPECT_EQ(budget.total, 100);
    EXPECT_EQ(budget.remaining(), 0);
    EXPECT_EQ(messageOf([&] { budget.add(1, 1); }),
              "Animation frames exceed the maximum of 100 pixels");
    // The refused frame stays in the total: 50 + 50 + 1 = 101.
    EXPECT_EQ(budget.total, 101);

    PixelBudget unlimited(0, "Animation frames");
    unlimited.add(100000, 100000);
    unlimited.add(100000, 100000);
    EXPECT_EQ(unlimited.total, 20000000000LL);
    EXPECT_EQ(unlimited.remaining(), std::numeric_limits<int64_t>::max());

    // The product 2^64 would wrap to 0 in 64 bits and pass as an empty frame.
    PixelBudget huge(Decoder::defaultMaxPixels, "Animation frames");
    EXPECT_THROW(huge.add(int64_t{1} << 32, int64_t{1} << 32), ImageException);
}

}  // namespace
}  // namespace codec
