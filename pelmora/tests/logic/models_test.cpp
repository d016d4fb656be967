/*
 * Pins the exact texts of byte-size formatting, the defaults, copying and target arithmetic of the
 * settings, and the empty fields of a failed outcome.
 */
#include <gtest/gtest.h>

#include "logic/models/compression_outcome.h"
#include "logic/models/compression_settings.h"
#include "logic/models/format_bytes.h"

namespace pelmora {
namespace {

TEST(FormatBytes, Table) {
    // The unit follows from the byte count before rounding, so 1048575 stays in KB and reads 1024
    // KB, while one byte more gives 1.0 MB.
    const struct {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1535, "1 KB"},
        {1536, "2 KB"},
        {2559, "2 KB"},
        {2560, "3 KB"},
        {1048575, "1024 KB"},
        {1048576, "1.0 MB"},
        {1048576 + 1048576 / 4, "1.3 MB"},       // an exact half rounds up
        {2359296 - 1, "2.2 MB"},                 // just below 2.25
        {1048576 + 1048576 / 20 - 1, "1.0 MB"},  // just below a half
        {15LL * 1048576, "15.0 MB"},
        {100000LL * 1048576, "100000.0 MB"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatBytes(c.bytes), c.text) << c.bytes;
    // The last string replaces the decimal point: 1.25 MB rounds up to 1,3.
    EXPECT_EQ(formatBytes(1048576 + 1048576 / 4, {" ", "B", "KB", "MB", ","}), "1,3 MB");
}

TEST(CompressionSettings, CopyWithAndTargetBytes) {
    const CompressionSettings s;
    EXPECT_EQ(s.mode, CompressionMode::quality);
    const auto t = s.copyWith(
        {.mode = CompressionMode::targetSize, .targetValue = 100000, .unit = SizeUnit::mb});
    // Fields not named in the copy keep the source's values.
    EXPECT_EQ(t.quality, 80);
    EXPECT_EQ(t.maxDimension, 0);
    // The product, 104857600000, exceeds 32 bits, so the multiplication must be 64-bit.
    EXPECT_EQ(t.targetBytes(), 100000LL * 1048576);
    // Here the unit is still the default, KB, and the mode is still quality.
    EXPECT_EQ(s.copyWith({.targetValue = 300}).targetBytes(), 300 * 1024);
    EXPECT_EQ(toString(CompressionMode::targetSize), "CompressionMode.targetSize");
    EXPECT_EQ(toString(SizeUnit::kb), "SizeUnit.kb");
}

TEST(CompressionOutcome, FailureCarriesZeros) {
    const auto f = CompressionOutcome::failure("missing");
    EXPECT_FALSE(f.ok());
    EXPECT_FALSE(f.outputPath.has_value());
    EXPECT_EQ(f.inputBytes + f.outputBytes + f.qualityUsed, 0);
    EXPECT_FALSE(f.missedTarget);
}

}  // namespace
}  // namespace pelmora
