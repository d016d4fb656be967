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

// A kernel test runs once per form the processor has (TEST_P over a stage's sets), named after
// the form: INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::ValuesIn(sets.all()), KernelSetName()).
struct KernelSetName {
    template <typename Kernels>
    std::string operator()(const ::testing::TestParamInfo<KernelSet<Kernels>>& info) const {
        return info.param.name;
    }
};

}  // namespace test

}  // namespace codec
