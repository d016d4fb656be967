#include "logic/compress/quality_for_target.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelmora {
namespace {

// A synthetic size function: 1000 bytes per quality step; records the probes.
struct Probe {
    std::vector<int> calls;
    int64_t operator()(int q) {
        calls.push_back(q);
        return static_cast<int64_t>(q) * 1000;
    }
};

TEST(QualityForTarget, ProbeSequences) {
    Probe all;
    EXPECT_EQ(qualityForTarget(std::ref(all), 1'000'000), 95);
    EXPECT_EQ(all.calls, (std::vector<int>{10, 52, 74, 85, 90, 93, 94, 95}));

    Probe none;
    EXPECT_EQ(qualityForTarget(std::ref(none), 9999), std::nullopt);
    EXPECT_EQ(none.calls, (std::vector<int>{10}));

    Probe low;
    EXPECT_EQ(qualityForTarget(std::ref(low), 10'000), 10);
    EXPECT_EQ(low.calls, (std::vector<int>{10, 52, 30, 19, 14, 11, 10}));
}

// For every threshold the search finds exactly the highest fitting quality, equality fitting,
// within eight probes.
TEST(QualityForTarget, EveryThreshold) {
    for (int threshold = 10; threshold <= 95; ++threshold) {
        for (int64_t extra : {0, 999}) {
            Probe p;
            const auto q = qualityForTarget(std::ref(p), threshold * 1000 + extra);
            EXPECT_EQ(q, threshold) << threshold << " +" << extra;
            EXPECT_LE(p.calls.size(), 8u);
        }
    }
}

}  // namespace
}  // namespace pelmora
