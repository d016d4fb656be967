#include "formats/jpeg/jpeg_encoder_scan.h"

#include <gtest/gtest.h>

#include "formats/jpeg/jpeg_encoder_file.h"
#include "jpeg/jpeg_encoder_reference.h"

namespace codec::test {
namespace {

std::vector<uint8_t> fastScan(RawRows& rows, int quality) {
    OutputBuffer out(true);
    encodeJpegScan(out, rows, JpegQualityTables(quality).scanTables());
    return out.takeBytes();
}

struct ScanCase {
    int width, height, channels;
    bool alpha;
};

// The streaming scan against the literal one: sizes that are and are not multiples of 8,
// RGB, RGBA (blended) and wider pixels, noise that reaches every code length.
TEST(JpegEncoderScan, MatchesTheLiteralFormByteForByte) {
    const ScanCase cases[] = {{1, 1, 3, false},  {9, 9, 3, false},   {16, 8, 3, false},
                              {37, 23, 4, true}, {40, 17, 4, false}, {13, 31, 5, true}};
    uint32_t seed = 1;
    for (const ScanCase& c : cases) {
        for (const bool noise : {false, true}) {
            const size_t n = static_cast<size_t>(c.width) * c.height * c.channels;
            RawRows rows(
                c.width, c.height, c.channels,
                noise ? randomBytes(n, seed) : testPicture(c.width, c.height, c.channels, seed),
                c.alpha);
            rows.background = {10, 200, 255};
            ++seed;
            for (const int quality : {1, 23, 50, 80, 97, 100}) {
                SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " ch " +
                             std::to_string(c.channels) + " q " + std::to_string(quality) +
                             (noise ? " noise" : ""));
                ASSERT_EQ(fastScan(rows, quality), referenceScan(rows, quality));
            }
        }
    }
}

// The prepared scan, keeping coefficients or samples, writes what the streaming scan writes at
// every quality.
TEST(JpegEncoderScan, PreparedScanMatchesAtEveryQuality) {
    RawRows rgb(45, 29, 3, testPicture(45, 29, 3, 7));
    RawRows rgba(20, 12, 4, randomBytes(20 * 12 * 4, 8), true);
    for (RawRows* rows : {&rgb, &rgba}) {
        const JpegPreparedScan coefficients(*rows, kJpegPreparedCoefficientPixels);
        const JpegPreparedScan samples(*rows, 0);
        ASSERT_TRUE(coefficients.keepsCoefficients());
        ASSERT_FALSE(samples.keepsCoefficients());
        // Two bytes a coefficient, not the four of a float.
        EXPECT_LT(coefficients.memoryBytes(), samples.memoryBytes() * 3);
        for (int quality = 1; quality <= 100; ++quality) {
            SCOPED_TRACE(quality);
            const JpegQualityTables tables(quality);
            const std::vector<uint8_t> expected = fastScan(*rows, quality);
            OutputBuffer a(true), b(true);
            coefficients.encode(a, tables.scanTables());
            samples.encode(b, tables.scanTables());
            ASSERT_EQ(a.takeBytes(), expected);
            ASSERT_EQ(b.takeBytes(), expected);
        }
    }
}

// Parts coded on several threads join into the bytes of one sequential pass: part boundaries in
// the middle of bytes, stuffed bytes, DC predictors carried over, both kinds of prepared scan.
TEST(JpegEncoderScan, PartsOnThreadsGiveTheSameBytes) {
    const int w = 37, h = 8 * kJpegMinRowsPerPart * 3 + 5;
    RawRows picture(w, h, 3, testPicture(w, h, 3, 21));
    RawRows noise(w, h, 4, randomBytes(static_cast<size_t>(w) * h * 4, 22), true);
    for (RawRows* rows : {&picture, &noise}) {
        for (const int64_t limit : {kJpegPreparedCoefficientPixels, int64_t{0}}) {
            const JpegPreparedScan sequential(*rows, limit, 1);
            for (const int threads : {2, 3, 7}) {
                const JpegPreparedScan prepared(*rows, limit, threads);
                for (const int quality : {3, 60, 100}) {
                    SCOPED_TRACE(std::to_string(threads) + " threads, q " +
                                 std::to_string(quality) + ", limit " + std::to_string(limit));
                    const JpegQualityTables tables(quality);
                    OutputBuffer expected(true), actual(true);
                    sequential.encode(expected, tables.scanTables(), 1);
                    prepared.encode(actual, tables.scanTables(), threads);
                    ASSERT_EQ(actual.takeBytes(), expected.takeBytes());
                    ASSERT_EQ(expected.takeBytes(), fastScan(*rows, quality));
                }
            }
        }
    }
}

}  // namespace
}  // namespace codec::test
