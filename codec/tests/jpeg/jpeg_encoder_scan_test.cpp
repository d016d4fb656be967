#include "formats/jpeg/jpeg_encoder_scan.h"

#include <gtest/gtest.h>

#include "formats/jpeg/jpeg_encoder_file.h"
#include "formats/jpeg/jpeg_encoder_prepared_scan.h"
#include "formats/jpeg/jpeg_encoder_step_blocks.h"
#include "jpeg/jpeg_encoder_reference.h"
#include "support/kernel_sets.h"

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

class JpegEncoderStripCoderSets : public test::KernelSetTest<JpegStripCoderKernels> {};

// Every strip coder gives the plain one's bits and predictors, over strips of as many blocks as
// fall short of, fill and pass the coders' groups of blocks, of a picture and of noise, at
// qualities from the coarsest to the finest, several strips coded on from one another.
TEST_P(JpegEncoderStripCoderSets, MatchThePlainCoder) {
    const JpegStripCoder plain = jpegStripCoderKernelSets().plain().kernels.code;
    const JpegStripCoder coder = GetParam().kernels.code;
    uint32_t seed = 3;
    for (const int blocksX : {1, 7, 8, 9, 16, 17, 33}) {
        for (const bool noise : {false, true}) {
            const int width = blocksX * 8 - 3;
            const int height = 8 * 3;
            RawRows rows(width, height, 3,
                         noise ? randomBytes(static_cast<size_t>(width) * height * 3, seed)
                               : testPicture(width, height, 3, seed));
            ++seed;
            JpegStrip strip(width, blocksX * 8);
            const std::array<int32_t, 2048> rgbYuv = rgbYuvTable();
            for (const int quality : {1, 50, 80, 100}) {
                SCOPED_TRACE(std::to_string(blocksX) + " blocks, q " + std::to_string(quality) +
                             (noise ? " noise" : ""));
                const JpegQualityTables qualityTables(quality);
                const JpegScanTables& t = qualityTables.scanTables();
                const JpegStepCoding coding(nullptr, {t.ydc, t.uvdc, t.uvdc},
                                            {t.yac, t.uvac, t.uvac});
                JpegPackedBits expected, actual;
                int32_t expectedPredictors[3] = {0, 0, 0}, actualPredictors[3] = {0, 0, 0};
                for (int by = 0; by < height / 8; ++by) {
                    strip.read(rows, by, rgbYuv.data());
                    plain(expected, strip.plane(0), strip.stride(), blocksX, t, coding,
                          expectedPredictors);
                    coder(actual, strip.plane(0), strip.stride(), blocksX, t, coding,
                          actualPredictors);
                }
                expected.finish();
                actual.finish();
                ASSERT_EQ(std::vector<uint8_t>(actual.bytes().begin(), actual.bytes().end()),
                          std::vector<uint8_t>(expected.bytes().begin(), expected.bytes().end()));
                ASSERT_EQ(std::vector<int32_t>(actualPredictors, actualPredictors + 3),
                          std::vector<int32_t>(expectedPredictors, expectedPredictors + 3));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, JpegEncoderStripCoderSets,
                         ::testing::ValuesIn(jpegStripCoderKernelSets().built()), KernelSetName());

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

// Steps kept in the storage the rows are read from, over rows already read, give the same bytes:
// RGB and RGBA, one thread and parts on threads, with the rows' own storage and with storage too
// short for any row of blocks.
TEST(JpegEncoderScan, StepsKeptInTheRowsAlreadyReadGiveTheSameBytes) {
    const int w = 45, h = 8 * kJpegMinRowsPerPart * 3 + 5;
    for (const int channels : {3, 4}) {
        const size_t n = static_cast<size_t>(w) * h * channels;
        const std::vector<uint8_t> pixels = testPicture(w, h, channels, 30 + channels);
        RawRows original(w, h, channels, pixels, channels == 4);
        const JpegPreparedScan expected(original, kJpegPreparedCoefficientPixels, 1);
        for (const int threads : {1, 3}) {
            for (const size_t storage : {n, size_t{1000}}) {
                SCOPED_TRACE(std::to_string(channels) + " channels, " + std::to_string(threads) +
                             " threads, " + std::to_string(storage) + " bytes");
                RawRows rows(w, h, channels, pixels, channels == 4);
                const JpegPreparedScan prepared(rows, kJpegPreparedCoefficientPixels, threads,
                                                std::span<uint8_t>(rows.pixels.data(), storage),
                                                static_cast<size_t>(w) * channels);
                // The reading stays ahead of the steps: about half of them fit behind it.
                if (storage == n) {
                    EXPECT_GT(prepared.reusedBytes() * 3, prepared.memoryBytes());
                } else {
                    EXPECT_EQ(prepared.reusedBytes(), 0u);
                }
                EXPECT_EQ(prepared.memoryBytes(), expected.memoryBytes());
                for (const int quality : {5, 75, 100}) {
                    const JpegQualityTables tables(quality);
                    OutputBuffer a(true), b(true);
                    expected.encode(a, tables.scanTables(), 1);
                    prepared.encode(b, tables.scanTables(), threads);
                    ASSERT_EQ(b.takeBytes(), a.takeBytes()) << quality;
                }
            }
        }
    }
}

// A scan that passes its byte limit (counting what the buffer held before it) is not written,
// even when only the stuffed bytes pass it; one that does not is written whole.
TEST(JpegEncoderScan, StopsOncePastTheLimit) {
    const int w = 64, h = 8 * kJpegMinRowsPerPart * 3;
    RawRows rows(w, h, 3, randomBytes(static_cast<size_t>(w) * h * 3, 23));
    const JpegQualityTables tables(90);
    const std::vector<uint8_t> whole = fastScan(rows, 90);
    // The bytes stuffed into the scan.
    size_t stuffed = 0;
    for (size_t i = 0; i + 1 < whole.size(); ++i) stuffed += whole[i] == 0xFF;
    ASSERT_GT(stuffed, 0u);
    for (const int64_t limit : {kJpegPreparedCoefficientPixels, int64_t{0}}) {
        for (const int threads : {1, 3}) {
            const JpegPreparedScan prepared(rows, limit, threads);
            for (const size_t before : {size_t{0}, size_t{100}}) {
                const size_t size = before + whole.size();
                for (const size_t stopAfter :
                     {size / 4, size - stuffed, size - 1, size, size + 1, size_t{50}}) {
                    SCOPED_TRACE(std::to_string(threads) + " threads, limit " +
                                 std::to_string(limit) + ", " + std::to_string(before) +
                                 " bytes before, stop after " + std::to_string(stopAfter));
                    OutputBuffer out(true);
                    for (size_t i = 0; i < before; ++i) out.writeByte(0);
                    const bool finished =
                        prepared.encode(out, tables.scanTables(), threads, stopAfter);
                    ASSERT_EQ(finished, stopAfter >= size);
                    if (finished) {
                        const std::span<const uint8_t> bytes = out.getBytes();
                        ASSERT_EQ(std::vector<uint8_t>(bytes.begin() + before, bytes.end()), whole);
                    } else {
                        ASSERT_EQ(out.length(), before);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace codec::test
