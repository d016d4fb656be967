/*
 * Checks conversion between double and 16-bit half floats: first known bit patterns, then all
 * 65536 patterns there and back, then rounding of exact ties.
 */
#include "util/float16.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace codec {
namespace {

TEST(Float16, ListedValues) {
    struct Case {
        double value;
        uint16_t bits;
    };
    // 65504 is the largest finite half. 65520 lies halfway to 65536 and rounds to infinity, while
    // 65519 still rounds down. 2^-25 is halfway between zero and the smallest subnormal, 2^-24,
    // and goes to the even zero.
    const Case cases[] = {
        {1.0, 0x3C00},
        {-2.0, 0xC000},
        {65504, 0x7BFF},
        {65519, 0x7BFF},
        {65520, 0x7C00},
        {0.1, 0x2E66},
        {5.960464477539063e-8, 0x0001},
        {2.9802322387695312e-8, 0x0000},
        {-0.0, 0x8000},
        {std::numeric_limits<double>::infinity(), 0x7C00},
    };
    for (const auto& c : cases) EXPECT_EQ(Float16::doubleToFloat16(c.value), c.bits) << c.value;
    EXPECT_EQ(Float16::doubleToFloat16(std::numeric_limits<double>::quiet_NaN()), 0x7E00);
    EXPECT_EQ(Float16::halfValue(0x3C00), 1.0);
    EXPECT_EQ(Float16::halfValue(0x0001), std::ldexp(1.0, -24));
    EXPECT_EQ(Float16::halfValue(0x7C00), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Float16::halfValue(0xFC00), -std::numeric_limits<double>::infinity());
}

// Every half pattern reads back to itself (NaNs stay NaNs).
TEST(Float16, ExhaustiveRoundTrip) {
    for (uint32_t h = 0; h < 65536; ++h) {
        const double v = Float16::halfValue(static_cast<uint16_t>(h));
        const uint16_t back = Float16::doubleToFloat16(v);
        if (std::isnan(v)) {
            EXPECT_TRUE(std::isnan(Float16::halfValue(back))) << h;
            // A NaN's payload may change on the way back, but its sign must not.
            EXPECT_EQ(back & 0x8000, h & 0x8000) << h;
        } else {
            EXPECT_EQ(back, h) << h;
        }
    }
}

// Values halfway between neighbouring halves round to the even one.
TEST(Float16, TiesToEven) {
    // The odd step alternates even and odd patterns, so ties go down as well as up: 0x0461 must
    // give 0x0462. Stopping below 0x7BFF keeps the upper neighbour finite.
    for (uint32_t h = 0x0400; h < 0x7BFF; h += 97) {
        const double lo = Float16::halfValue(static_cast<uint16_t>(h));
        const double hi = Float16::halfValue(static_cast<uint16_t>(h + 1));
        const uint16_t even = (h & 1) == 0 ? h : h + 1;
        EXPECT_EQ(Float16::doubleToFloat16((lo + hi) / 2), even) << h;
    }
}

}  // namespace
}  // namespace codec
