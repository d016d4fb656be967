#include "formats/jpeg/jpeg_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "exif/exif_data.h"
#include "exif/ifd_value_ascii.h"
#include "formats/jpeg/jpeg_encoder_prepared.h"
#include "image/image.h"
#include "jpeg/jpeg_encoder_test_util.h"
#include "support/expect_failure.h"
#include "util/image_exception.h"

namespace codec::test {
namespace {

Image picture(int w, int h, int channels, uint32_t seed = 1) {
    return imageOf(w, h, channels, testPicture(w, h, channels, seed));
}

std::string failure(const std::function<void()>& f) {
    return test::failureMessage(f, "no failure");
}

ExifData exifWith(const std::string& description) {
    ExifData exif;
    exif["ifd0"].set(270, IfdValueAscii(description));
    return exif;
}

std::vector<uint8_t> exifBlock(const ExifData& exif) {
    OutputBuffer out(true);
    exif.write(out);
    return out.takeBytes();
}

TEST(JpegEncoder, EmptyImagesAndOversizedSidesFail) {
    EXPECT_EQ(failure([] { encodeJpg(Image(), 80); }), "Cannot encode an empty image");
    EXPECT_EQ(failure([] { encodeJpg(Image(0, 0), 80); }), "Cannot encode an empty image");
    EXPECT_EQ(failure([] { encodeJpg(Image(0, 5), 80); }), "Cannot encode an empty image");
    EXPECT_EQ(failure([] { JpegPreparedImage prepared{Image(3, 0)}; }),
              "Cannot encode an empty image");
    // SOF0 holds sides up to 65,535.
    EXPECT_NE(failure([] { encodeJpg(Image(65536, 1), 80); }).find("65535"), std::string::npos);
    EXPECT_NE(failure([] { JpegPreparedImage prepared{Image(1, 65536)}; }).find("65535"),
              std::string::npos);
    EXPECT_EQ(encodeJpg(Image(65535, 1), 80).size() > 0, true);
}

TEST(JpegEncoder, FileLayout) {
    const std::vector<uint8_t> jpeg = encodeJpg(picture(20, 10, 3), 50);
    const std::vector<uint8_t> head(jpeg.begin(), jpeg.begin() + 20);
    EXPECT_EQ(head, (std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F',
                                          0,    1,    1,    0,    0, 1,  0,   1,   0,   0}));
    EXPECT_EQ(jpeg[20], 0xFF);
    EXPECT_EQ(jpeg[21], 0xDB);  // DQT next: no APP1 or APP2 without metadata
    const std::vector<uint8_t> dqt = segmentPayload(jpeg, 0xDB);
    ASSERT_EQ(dqt.size(), 130u);
    EXPECT_EQ(dqt[0], 0);
    EXPECT_EQ(dqt[65], 1);
    EXPECT_EQ(dqt[1], 16);  // quality 50: the base tables
    EXPECT_EQ(dqt[66], 17);
    EXPECT_EQ(segmentPayload(jpeg, 0xC0),
              (std::vector<uint8_t>{8, 0, 10, 0, 20, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1}));
    EXPECT_EQ(segmentPayload(jpeg, 0xC4).size(), 416u);
    EXPECT_EQ(segmentPayload(jpeg, 0xDA),
              (std::vector<uint8_t>{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    EXPECT_EQ(jpeg.back(), 0xD9);
}

TEST(JpegEncoder, QualityIsClampedAndTablesFollowIt) {
    const Image image = picture(17, 9, 3);
    EXPECT_EQ(encodeJpg(image, 0), encodeJpg(image, 1));
    EXPECT_EQ(encodeJpg(image, -20), encodeJpg(image, 1));
    EXPECT_EQ(encodeJpg(image, 150), encodeJpg(image, 100));
    const std::vector<uint8_t> dqt = segmentPayload(encodeJpg(image, 100), 0xDB);
    EXPECT_EQ(std::count(dqt.begin(), dqt.end(), 1), 129);  // 128 entries and table id 1
    JpegEncoder encoder(30);
    encoder.setQuality(250);
    EXPECT_EQ(encoder.quality(), 100);
    // One encoder reused for several images and qualities writes what fresh ones write.
    EXPECT_EQ(encoder.encode(image), encodeJpg(image, 100));
    encoder.setQuality(42);
    EXPECT_EQ(encoder.encode(picture(5, 30, 4)), encodeJpg(picture(5, 30, 4), 42));
    EXPECT_EQ(encoder.encode(image), encodeJpg(image, 42));
    EXPECT_EQ(encodeJpg(image, 77), encodeJpg(image, 77));
}

// What the encoder reads of each kind of storage: alpha only from four channels, blended over
// the background; grey and palette colours; other formats converted to 8 bits.
TEST(JpegEncoder, PixelReadingAcrossStorages) {
    const int w = 11, h = 7;
    Image rgb = picture(w, h, 3, 4);
    const uint8_t* px = rgb.data()->data();

    // Fully transparent over no background is white; alpha 128 over white turns 0 into 127.
    Image rgba(w, h, {.numChannels = 4});
    Image expected(w, h, {.numChannels = 3});
    for (int i = 0; i < w * h; ++i) {
        uint8_t* p = rgba.data()->data() + i * 4;
        p[0] = i % 2 ? 0 : 200;
        p[1] = 17;
        p[2] = 99;
        p[3] = i % 3 == 0 ? 0 : 128;
        uint8_t* e = expected.data()->data() + i * 3;
        for (int c = 0; c < 3; ++c) {
            e[c] = p[3] == 0 ? 255 : blendJpegChannel(p[c], 128, 255);
        }
    }
    EXPECT_EQ(blendJpegChannel(0, 128, 255), 127);
    EXPECT_EQ(encodeJpg(rgba, 90), encodeJpg(expected, 90));
    // Over a background colour.
    rgba.setBackgroundColor(Color::rgba(Format::uint8, 10, 20, 30, 255));
    for (int i = 0; i < w * h; ++i) {
        const uint8_t* p = rgba.data()->data() + i * 4;
        uint8_t* e = expected.data()->data() + i * 3;
        const int bg[3] = {10, 20, 30};
        for (int c = 0; c < 3; ++c) e[c] = blendJpegChannel(p[c], p[3], bg[c]);
    }
    EXPECT_EQ(encodeJpg(rgba, 90), encodeJpg(expected, 90));

    // Grey, and grey with alpha (not applied), read as R = G = B.
    Image grey(w, h, {.numChannels = 1});
    Image greyAlpha(w, h, {.numChannels = 2});
    Image greyRgb(w, h, {.numChannels = 3});
    for (int i = 0; i < w * h; ++i) {
        grey.data()->data()[i] = px[i * 3];
        greyAlpha.data()->data()[i * 2] = px[i * 3];
        greyAlpha.data()->data()[i * 2 + 1] = static_cast<uint8_t>(i);
        for (int c = 0; c < 3; ++c) greyRgb.data()->data()[i * 3 + c] = px[i * 3];
    }
    EXPECT_EQ(encodeJpg(grey, 85), encodeJpg(greyRgb, 85));
    EXPECT_EQ(encodeJpg(greyAlpha, 85), encodeJpg(greyRgb, 85));

    // 16 bits whose conversion gives the same bytes, and a palette of the same colours.
    Image rgb16(w, h, {.format = Format::uint16, .numChannels = 3});
    Image indexed(w, h, {.withPalette = true});
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = px + (y * w + x) * 3;
            rgb16.data()->setPixelRgb(x, y, p[0] * 256 + 3, p[1] * 256, p[2] * 256 + 255);
            const int index = (y * w + x) % 256;
            indexed.palette()->set(index, 0, p[0]);
            indexed.palette()->set(index, 1, p[1]);
            indexed.palette()->set(index, 2, p[2]);
            indexed.data()->setPixelR(x, y, index);
        }
    }
    EXPECT_EQ(encodeJpg(rgb16, 70), encodeJpg(rgb, 70));
    EXPECT_EQ(encodeJpg(indexed, 70), encodeJpg(rgb, 70));
}

TEST(JpegEncoder, IccProfileInOneOrSeveralSegments) {
    Image image = picture(9, 9, 3);
    const std::vector<uint8_t> small = iccProfile(3000);
    image.setIccp(IccProfile("ICC_PROFILE", IccProfileCompression::none, small));
    std::vector<uint8_t> app2 = segmentPayload(encodeJpg(image, 80), 0xE2);
    ASSERT_EQ(app2.size(), 3000u + 14);
    EXPECT_EQ(std::string(app2.begin(), app2.begin() + 12), std::string("ICC_PROFILE\0", 12));
    EXPECT_EQ(app2[12], 1);
    EXPECT_EQ(app2[13], 1);
    EXPECT_EQ(std::vector<uint8_t>(app2.begin() + 14, app2.end()), small);

    // Larger than one segment: chunks of 65,519 bytes numbered 1 to 4 of 4.
    const std::vector<uint8_t> large = iccProfile(200000);
    image.setIccp(IccProfile("ICC_PROFILE", IccProfileCompression::none, large));
    const std::vector<uint8_t> jpeg = encodeJpg(image, 80);
    std::vector<uint8_t> joined;
    int chunks = 0;
    for (size_t i = 2; jpeg[i + 1] != 0xDA;) {
        const size_t length = (jpeg[i + 2] << 8) | jpeg[i + 3];
        if (jpeg[i + 1] == 0xE2) {
            ++chunks;
            EXPECT_EQ(jpeg[i + 16], chunks);
            EXPECT_EQ(jpeg[i + 17], 4);
            EXPECT_LE(length, 65535u);
            joined.insert(joined.end(), jpeg.begin() + i + 18, jpeg.begin() + i + 2 + length);
        }
        i += 2 + length;
    }
    EXPECT_EQ(chunks, 4);
    EXPECT_EQ(joined, large);
}

// The image is left as it was: no EXIF data created, a deflated profile stays deflated, pixels
// untouched.
TEST(JpegEncoder, LeavesTheImageUnchanged) {
    Image image = picture(12, 12, 4);
    const std::vector<uint8_t> pixels(image.data()->data(), image.data()->data() + 12 * 12 * 4);
    encodeJpg(image, 80);
    EXPECT_FALSE(image.hasExif());

    OutputBuffer deflated(true);
    const std::vector<uint8_t> profile = iccProfile(500);
    // A stored (uncompressed) zlib stream of the profile.
    deflated.writeByte(0x78);
    deflated.writeByte(0x01);
    deflated.writeByte(1);
    deflated.writeByte(profile.size() & 0xFF);
    deflated.writeByte(profile.size() >> 8);
    deflated.writeByte(~profile.size() & 0xFF);
    deflated.writeByte((~profile.size() >> 8) & 0xFF);
    deflated.writeBytes(profile);
    uint32_t a = 1, b = 0;
    for (const uint8_t byte : profile) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    deflated.writeUint32((b << 16) | a);
    image.setIccp(IccProfile("icc", IccProfileCompression::deflate, deflated.takeBytes()));
    const std::vector<uint8_t> app2 = segmentPayload(encodeJpg(image, 80), 0xE2);
    ASSERT_EQ(app2.size(), profile.size() + 14);
    EXPECT_EQ(std::vector<uint8_t>(app2.begin() + 14, app2.end()), profile);
    EXPECT_EQ(image.iccp()->compression(), IccProfileCompression::deflate);
    EXPECT_EQ(std::vector<uint8_t>(image.data()->data(), image.data()->data() + 12 * 12 * 4),
              pixels);
}

TEST(JpegEncoder, ExifOnlyWhenItHoldsAValueAndFits) {
    Image image = picture(8, 8, 3);
    image.exif();  // empty EXIF data: no APP1
    EXPECT_TRUE(segmentPayload(encodeJpg(image, 80), 0xE1).empty());
    const ExifData one = exifWith("a picture");
    ASSERT_FALSE(exifBlock(one).empty()) << "the EXIF writer wrote nothing";
    image.setExif(one);
    const std::vector<uint8_t> app1 = segmentPayload(encodeJpg(image, 80), 0xE1);
    std::vector<uint8_t> expected = {'E', 'x', 'i', 'f', 0, 0};
    const std::vector<uint8_t> block = exifBlock(one);
    expected.insert(expected.end(), block.begin(), block.end());
    EXPECT_EQ(app1, expected);
    // Too large for one APP1 segment: left out, the rest of the file unchanged.
    image.setExif(exifWith(std::string(70000, 'x')));
    Image plain = picture(8, 8, 3);
    EXPECT_EQ(encodeJpg(image, 80), encodeJpg(plain, 80));
}

// The prepared image writes encodeJpg's bytes at every quality, keeping coefficients or
// samples: grey and colour, with and without alpha, sides that are not multiples of 8, with
// EXIF and ICC.
TEST(JpegEncoder, PreparedImageMatchesEncodeJpgAtEveryQuality) {
    std::vector<Image> images;
    images.push_back(picture(33, 17, 3, 2));
    images.push_back(picture(8, 16, 1, 3));
    images.push_back(picture(21, 13, 4, 4));
    images.back().setBackgroundColor(Color::rgba(Format::uint8, 0, 128, 255, 255));
    images.push_back(picture(1, 1, 2, 5));
    images.push_back(picture(40, 9, 3, 6));
    images.back().setIccp(IccProfile("ICC_PROFILE", IccProfileCompression::none, iccProfile(700)));
    images.back().setExif(exifWith("prepared"));
    // Large enough for a moved-in image's storage to keep steps: RGB, RGBA and grey.
    images.push_back(picture(64, 40, 3, 7));
    images.push_back(picture(48, 48, 4, 8));
    images.push_back(picture(64, 64, 1, 9));
    images.push_back(picture(64, 64, 3, 10));
    for (const Image& image : images) {
        SCOPED_TRACE(image.toString());
        const JpegPreparedImage coefficients(image);
        const JpegPreparedImage samples(image, 0);
        const JpegPreparedImage moved{Image(image)};
        // Past the size limit, a moved-in image keeps steps only where its storage takes about
        // half of them: the square RGB and RGBA pictures, not grey nor the 40 rows of RGB
        // (whose storage holds two of five rows of blocks' steps).
        const JpegPreparedImage movedPastLimit{Image(image), 0};
        EXPECT_EQ(movedPastLimit.keepsCoefficients(),
                  image.width() == image.height() && image.numChannels() >= 3);
        EXPECT_EQ(moved.reusedBytes() > 0, image.width() >= 48);
        EXPECT_TRUE(coefficients.keepsCoefficients());
        EXPECT_FALSE(samples.keepsCoefficients());
        for (int quality = 1; quality <= 100; ++quality) {
            const std::vector<uint8_t> expected = encodeJpg(image, quality);
            ASSERT_EQ(coefficients.encode(quality), expected) << quality;
            ASSERT_EQ(samples.encode(quality), expected) << quality;
            ASSERT_EQ(moved.encode(quality), expected) << quality;
            ASSERT_EQ(movedPastLimit.encode(quality), expected) << quality;
            ASSERT_EQ(coefficients.encodedLength(quality), expected.size()) << quality;
            // A limit the file fits gives its length; one it passes, a length above the limit.
            ASSERT_EQ(coefficients.encodedLength(quality, expected.size()), expected.size());
            ASSERT_GT(samples.encodedLength(quality, expected.size() - 1), expected.size() - 1);
            ASSERT_GT(coefficients.encodedLength(quality, 300), 300u);
            // Again, after whole files of this quality were measured (and kept).
            ASSERT_EQ(coefficients.encode(quality), expected) << quality;
            ASSERT_EQ(coefficients.encode(quality), expected) << quality;
        }
    }
}

// A size limit stops the coding early only where the file cannot fit, on one thread and on the
// pool. The pictures are busier in their first rows than in the rest, or the other way round, so
// that a probe's first rows misjudge its end and the bound on the rows still to code has to
// decide; limits at the file's size and below it.
TEST(JpegEncoder, SizeLimitStopsOnlyFilesThatPassIt) {
    constexpr int kWidth = 64, kHeight = 512;
    const std::vector<uint8_t> busy = testPicture(kWidth, kHeight, 3, 11);
    const size_t half = busy.size() / 2;
    std::vector<uint8_t> busyTop = busy, busyBottom = busy;
    std::fill(busyTop.begin() + static_cast<long>(half), busyTop.end(), uint8_t{128});
    std::fill(busyBottom.begin(), busyBottom.begin() + static_cast<long>(half), uint8_t{128});
    // Busy above and below it edges of every strength, which many qualities code in nearly the
    // fewest bits a block can take: a DC difference of 0, one small AC value, the end of block.
    std::vector<uint8_t> busyThenEdges = busy;
    for (int y = kHeight / 4; y < kHeight; ++y) {
        const int strength = 1 + y / 8 % 24;
        for (int x = 0; x < kWidth; ++x) {
            const int d = x % 8 < 4 ? strength : -strength;
            uint8_t* p = busyThenEdges.data() + (static_cast<size_t>(y) * kWidth + x) * 3;
            p[0] = static_cast<uint8_t>(128 + d);
            p[1] = 128;
            p[2] = static_cast<uint8_t>(128 - d);
        }
    }
    for (const auto* bytes : {&busyTop, &busyBottom, &busyThenEdges}) {
        const Image image = imageOf(kWidth, kHeight, 3, *bytes);
        // On one thread, and in four parts on the pool (which add up their bounds).
        const JpegPreparedImage prepared(image, kJpegPreparedCoefficientPixels, 1);
        const JpegPreparedImage pooled(image, kJpegPreparedCoefficientPixels, 4);
        for (int quality = 1; quality <= 100; ++quality) {
            SCOPED_TRACE(::testing::Message() << "quality " << quality);
            const size_t size = encodeJpg(image, quality).size();
            ASSERT_EQ(prepared.encodedLength(quality, size), size);
            ASSERT_EQ(pooled.encodedLength(quality, size), size);
            for (const size_t limit : {size - 1, size * 3 / 4, size / 2}) {
                ASSERT_GT(prepared.encodedLength(quality, limit), limit);
                ASSERT_GT(pooled.encodedLength(quality, limit), limit);
            }
        }
    }
}

}  // namespace
}  // namespace codec::test
