#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "util/kernel_set.h"

namespace codec {

// Shows a set by its name in the tests' output.
template <typename Kernels>
void PrintTo(const KernelSet<Kernels>& set, std::ostream* os) {
    *os << set.name;
}

namespace test {

// Why this process does not run code built for `level` ("this processor lacks AVX-512 VBMI2");
// empty when it does.
inline std::string whyNotRun(CpuLevel level) {
    if (const char* lacking = processorLacks(level)) {
        return std::string("this processor lacks ") + lacking;
    }
    if (level > kCpuLevelCap) {
        return std::string("this build caps the kernels at ") + cpuLevelName(kCpuLevelCap) +
               " (PM_CPU_LEVEL_CAP)";
    }
    return {};
}

// A kernel test runs once per form the stage is built with (TEST_P over a stage's sets), named
// after the form, and skips, saying why, a form this processor or build does not run, so that
// the totals show what went untested:
//   class Suite : public test::KernelSetTest<Kernels> {};
//   INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::ValuesIn(sets.built()), KernelSetName());
template <typename Kernels>
class KernelSetTest : public ::testing::TestWithParam<KernelSet<Kernels>> {
  protected:
    void SetUp() override {
        const std::string reason = whyNotRun(this->GetParam().level);
        if (!reason.empty()) GTEST_SKIP() << reason;
    }
};

struct KernelSetName {
    template <typename Kernels>
    std::string operator()(const ::testing::TestParamInfo<KernelSet<Kernels>>& info) const {
        return info.param.name;
    }
};

}  // namespace test

}  // namespace codec
