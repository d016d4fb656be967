/*
 * Takes a ByteBudget exactly to its limit, one byte past it, through claims that would overflow,
 * and without any limit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "formats/decode_limits.h"
#include "util/image_exception.h"

namespace codec {
namespace {

TEST(ByteBudget, SumsClaimsAgainstTheLimit) {
    ByteBudget budget("Decompressed data", 100);
    budget.add(60);
    EXPECT_EQ(budget.remaining(), 40);
    budget.add(40);
    EXPECT_EQ(budget.remaining(), 0);
    try {
        budget.add(1);
        FAIL() << "no exception";
    } catch (const ImageException& e) {
        EXPECT_EQ(e.message(), "Decompressed data exceed the maximum of 100 bytes");
    }
    // Claims that would wrap, and negative ones, count as past every limit.
    ByteBudget wrap("x", 100);
    EXPECT_THROW(wrap.add(-1), ImageException);
    ByteBudget big("x", std::numeric_limits<int64_t>::max());
    // One byte remains, so adding 2 would overflow a plain 64-bit sum.
    big.add(std::numeric_limits<int64_t>::max() - 1);
    EXPECT_THROW(big.add(2), ImageException);
    // A limit of 0 means none: remaining() stays at the largest value whatever has been claimed.
    ByteBudget unlimited("x", 0);
    unlimited.add(int64_t{1} << 62);
    EXPECT_EQ(unlimited.remaining(), std::numeric_limits<int64_t>::max());
    // The default limit is 2^32 bytes, 4 GiB.
    EXPECT_EQ(ByteBudget("x").maxBytes, int64_t{1} << 32);
}

}  // namespace
}  // namespace codec
