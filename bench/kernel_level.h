#pragma once

#include <cstdio>

#include "util/kernel_set.h"

namespace bench {

// The widest level for which `runs` holds.
template <typename Runs>
codec::CpuLevel widestLevel(Runs runs) {
    using codec::CpuLevel;
    for (const CpuLevel level : {CpuLevel::avx512Compress, CpuLevel::avx2BitManipulation,
                                 CpuLevel::avx2, CpuLevel::sse2}) {
        if (runs(level)) return level;
    }
    return CpuLevel::plain;
}

// The widest level the codec's kernel sets choose in this process: the processor's, or less when
// the build caps it (PM_CPU_LEVEL_CAP). A stage without a form at that level runs its widest
// narrower one.
inline codec::CpuLevel kernelLevel() {
    return widestLevel(codec::cpuRuns);
}

// The widest level this processor runs, whatever the build's cap.
inline codec::CpuLevel processorLevel() {
    return widestLevel(codec::processorRuns);
}

// One line saying which kernels the figures that follow were measured with; every bench prints
// it first, since the machines that run them differ.
inline void printKernelLevel() {
    const codec::CpuLevel level = kernelLevel();
    const codec::CpuLevel processor = processorLevel();
    if (level < processor) {
        std::printf("kernel level: %s (capped by the build; this processor runs %s)\n",
                    codec::cpuLevelName(level), codec::cpuLevelName(processor));
    } else {
        std::printf("kernel level: %s\n", codec::cpuLevelName(level));
    }
}

}  // namespace bench
