/*
 * Checks the number rules beneath the image classes: converting one channel value between formats,
 * reinterpreting and shifting bits, and the luminance, CMYK and Lab formulas. Conversion is tested
 * twice, against a table of known results and against a second formulation of the rules run over
 * each pair of formats. The remaining tests fix the results at the edges, such as NaN, oversized
 * shifts and an output buffer that is too short.
 */
#include "color/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "util/bit_utils.h"
#include "util/color_util.h"

namespace codec {
namespace {

using F = Format;

struct ValueCase {
    double value;
    Format from;
    Format to;
    double expected;
};

TEST(ConvertFormatValue, ListedCases) {
    // Widening multiplies by the whole-number ratio of the maxima, so it can stop short of the
    // target's maximum: int8 to uint8 uses floor(255 / 127) = 2 and 127 gives 254, and uint16 to
    // int32 uses 32768 and 65535 gives 2147450880.
    const ValueCase cases[] = {
        {200, F::uint8, F::uint16, 51400},
        {255, F::uint8, F::uint16, 65535},
        {65535, F::uint16, F::uint8, 255},
        {127, F::int8, F::uint8, 254},
        {-5, F::int8, F::uint8, 0},
        {-5, F::int8, F::uint1, 1},
        {0.5, F::float32, F::uint8, 127},
        {1.5, F::float32, F::uint8, 255},
        {-1.0, F::float32, F::int8, -128},
        {1.0, F::float32, F::int8, 127},
        {3, F::uint2, F::uint8, 255},
        {15, F::uint4, F::uint2, 3},
        {15, F::uint4, F::float32, 1.0},
        {65535, F::uint16, F::uint32, 4294967295.0},
        {65535, F::uint16, F::int32, 2147450880},
        {32767, F::int16, F::uint2, 3},
        {2147483647, F::int32, F::uint16, 65535},
        {1, F::uint1, F::float64, 1},
        {128, F::uint8, F::uint8, 128},
        // The most negative values clamp to the target's minimum when widened.
        {-128, F::int8, F::int16, -32768},
        {-128, F::int8, F::int32, -2147483648.0},
        {-32768, F::int16, F::int32, -2147483648.0},
        {-127, F::int8, F::int16, -32766},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(convertFormatValue(c.value, c.from, c.to), c.expected)
            << c.value << " " << toString(c.from) << " -> " << toString(c.to);
    }
}

// Every pair at 0, 1, mid, max and the signed minimum, against the operation table.
TEST(ConvertFormatValue, AllPairsFollowTheOperationTable) {
    for (int fi = 0; fi < kFormatCount; ++fi) {
        const auto from = static_cast<Format>(fi);
        const bool fromFloat = isFloatFormat(from);
        std::vector<double> values = {0, 1};
        if (fromFloat) {
            // -0.5, -1.0 and 2.0 lie outside 0 to 1 and exercise the clamping for unsigned
            // targets; 2.0 does so for signed ones too.
            values.insert(values.end(), {0.5, -0.5, -1.0, 2.0});
        } else {
            values.push_back(std::floor(formatMaxValue(from) / 2.0));
            values.push_back(static_cast<double>(formatMaxValue(from)));
            if (isSignedFormat(from)) values.push_back(static_cast<double>(formatMinValue(from)));
        }
        for (int ti = 0; ti < kFormatCount; ++ti) {
            const auto to = static_cast<Format>(ti);
            for (double v : values) {
                const double got = convertFormatValue(v, from, to);
                double want;
                const double maxTo = static_cast<double>(formatMaxValue(to));
                const double maxFrom = static_cast<double>(formatMaxValue(from));
                // The order of these branches matters. The same format passes a value through
                // untouched, and a uint1 target must come before the signed rule, because -5 in
                // int8 becomes 1 as uint1 but 0 in other unsigned formats.
                if (from == to) {
                    want = v;
                } else if (to == F::uint1) {
                    want = v != 0;
                } else if (from == F::uint1) {
                    want = v == 0 ? 0 : maxTo;
                } else if (fromFloat) {
                    if (isFloatFormat(to)) {
                        want = v;
                    } else if (!isSignedFormat(to)) {
                        want = std::trunc(std::clamp(v, 0.0, 1.0) * maxTo);
                    } else {
                        const double c = std::clamp(v, -1.0, 1.0);
                        // The negative side reaches one step further: for int8, -1.0 gives -1 *
                        // 128 = -128 while 1.0 gives 127.
                        want = std::trunc(c * (c < 0 ? maxTo + 1 : maxTo));
                    }
                } else if (isFloatFormat(to)) {
                    // Nothing is clamped here, so -128 in int8 comes out slightly below -1.
                    want = v / maxFrom;
                } else if (isSignedFormat(from) && !isSignedFormat(to) && v <= 0) {
                    want = 0;
                } else if (formatValueBits(to) > formatValueBits(from)) {
                    // From uint4 to uint8 the factor is floor(255 / 15) = 17.
                    want = v * std::floor(maxTo / maxFrom);
                    // The most negative value can overshoot: -128 from int8 to int16 is -128 * 258
                    // = -33024, which is raised to -32768.
                    want = std::max(want, static_cast<double>(formatMinValue(to)));
                } else {
                    // Narrowing drops the low value bits, sign bit not counted: 32767 from int16
                    // to uint2 is divided by 2^(15 - 2) = 8192 and floors to 3.
                    want = std::floor(v /
                                      std::ldexp(1.0, formatValueBits(from) - formatValueBits(to)));
                }
                EXPECT_EQ(got, want) << v << " " << toString(from) << " -> " << toString(to);
                if (!isFloatFormat(to)) {
                    EXPECT_GE(got, static_cast<double>(formatMinValue(to)));
                    EXPECT_LE(got, maxTo);
                }
            }
        }
    }
}

TEST(ConvertFormatValue, NanAndInfinityHaveDefinedResults) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(convertFormatValue(nan, F::float32, F::uint8), 0);
    EXPECT_EQ(convertFormatValue(nan, F::float64, F::int16), 0);
    // NaN compares unequal to 0, so the nonzero rule of uint1 gives 1, whereas wider integer
    // formats give 0.
    EXPECT_EQ(convertFormatValue(nan, F::float32, F::uint1), 1);
    EXPECT_TRUE(std::isnan(convertFormatValue(nan, F::float32, F::float16)));
    // Infinities are clamped like other values out of range and land on the target's limits.
    EXPECT_EQ(convertFormatValue(inf, F::float32, F::uint8), 255);
    EXPECT_EQ(convertFormatValue(-inf, F::float32, F::int8), -128);
}

TEST(FormatTables, TextFormAndMaxima) {
    EXPECT_EQ(toString(F::uint8), "Format.uint8");
    EXPECT_EQ(toString(F::float64), "Format.float64");
    EXPECT_EQ(formatMaxValue(F::uint32), 4294967295LL);
    EXPECT_EQ(formatMaxValue(F::float16), 1);
    EXPECT_EQ(formatValueBits(F::int16), 15);
}

TEST(BitUtils, Reinterpretations) {
    EXPECT_EQ(shiftR(-8, 1), -4);
    // The value is first cut to its low 32 bits and read as signed, so all ones become -1 even
    // with a shift of 0.
    EXPECT_EQ(shiftR(0x1FFFFFFFFLL, 0), -1);
    EXPECT_EQ(shiftR(5, 70), 0);
    // A count beyond the width leaves just copies of the sign. Taking the count modulo 32 or 64
    // would give back -5 here.
    EXPECT_EQ(shiftR(-5, 64), -1);
    EXPECT_THROW(shiftR(1, -1), std::invalid_argument);
    EXPECT_EQ(uint8ToInt8(255), -1);
    EXPECT_EQ(uint16ToInt16(0x8000), -32768);
    EXPECT_EQ(uint32ToInt32(0xFFFFFFFFLL), -1);
    EXPECT_EQ(int32ToUint32(-1), 4294967295u);
    // These are the IEEE 754 bit patterns of 1.0, so the bits are carried over and the number is
    // not converted.
    EXPECT_EQ(float32ToUint32(1.0), 0x3F800000u);
    EXPECT_EQ(uint32ToFloat32(0x3F800000), 1.0);
    EXPECT_EQ(uint64ToFloat64(0x3FF0000000000000LL), 1.0);
}

TEST(ColorUtil, LuminanceCmykLab) {
    EXPECT_EQ(getLuminance(255, 255, 255), 255.0);
    EXPECT_NEAR(getLuminance(255, 0, 0), 76.245, 1e-9);
    // Flooring would expose a weighted sum that falls just below v, as it would come out as v - 1.
    for (int v = 0; v < 256; ++v) EXPECT_EQ(std::floor(getLuminance(v, v, v)), v);
    EXPECT_EQ(cmykToRgb(0, 0, 0, 0), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(cmykToRgb(255, 255, 255, 255), (std::array<int, 3>{0, 0, 0}));
    // With no colour ink, each channel is what the key leaves: 255 - 128 = 127.
    EXPECT_EQ(cmykToRgb(0, 0, 0, 128), (std::array<int, 3>{127, 127, 127}));
    // Three results do not fit into two ints, and the call has to refuse rather than write past
    // the end.
    int small[2];
    EXPECT_THROW(cmykToRgb(0, 0, 0, 0, small), std::out_of_range);
    EXPECT_EQ(labToRgb(100, 0, 0), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(labToRgb(0, 0, 0), (std::array<int, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace codec
