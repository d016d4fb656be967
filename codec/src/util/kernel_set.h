#pragma once

#include <initializer_list>
#include <span>
#include <vector>

#include "util/cpu_features.h"

namespace codec {

// The instructions a kernel set is built for, from the base set up; each level beyond sse2
// includes the ones before it.
enum class CpuLevel {
    plain,                // no vector instructions of the processor's own
    sse2,                 // SSE2 (every x86-64 processor)
    avx2,                 // AVX2
    avx2BitManipulation,  // AVX2 with BMI1, BMI2 and LZCNT
    avx512Compress,       // AVX-512 F, BW, CD, VL, VBMI and VBMI2, besides the above
};

// The level's instructions, for messages ("AVX2 with BMI1, BMI2 and LZCNT").
inline const char* cpuLevelName(CpuLevel level) {
    switch (level) {
        case CpuLevel::plain:
            return "plain";
        case CpuLevel::sse2:
            return "SSE2";
        case CpuLevel::avx2:
            return "AVX2";
        case CpuLevel::avx2BitManipulation:
            return "AVX2 with BMI1, BMI2 and LZCNT";
        case CpuLevel::avx512Compress:
            return "AVX-512";
    }
    return "?";
}

// The instructions a function of each level is built with (its kernels and the inline functions
// they call), as the checks of cpuRuns: the compiler's target attribute takes only a literal,
// which no constant or function can give it.
#define PM_TARGET_AVX2 __attribute__((target("avx2,popcnt")))
#define PM_TARGET_AVX2_BIT_MANIPULATION __attribute__((target("avx2,popcnt,bmi,bmi2,lzcnt")))
#define PM_TARGET_AVX512_COMPRESS                                               \
    __attribute__((                                                             \
        target("avx2,popcnt,bmi,bmi2,lzcnt,avx512f,avx512bw,avx512cd,avx512vl," \
               "avx512vbmi,avx512vbmi2")))

// The widest level a build may choose: a benchmark build configured with PM_CPU_LEVEL_CAP (CMake)
// measures on this machine what a processor without the wider instructions runs.
#if defined(PM_CPU_LEVEL_CAP)
inline constexpr CpuLevel kCpuLevelCap = CpuLevel::PM_CPU_LEVEL_CAP;
#else
inline constexpr CpuLevel kCpuLevelCap = CpuLevel::avx512Compress;
#endif

// The first instructions of `level` this processor lacks ("AVX-512 VBMI2"), whatever the build's
// cap; nullptr when it runs code built for the level.
inline const char* processorLacks(CpuLevel level) {
    switch (level) {
        case CpuLevel::plain:
            return nullptr;
        case CpuLevel::sse2:
#if defined(__SSE2__)
            return nullptr;
#else
            return "SSE2";
#endif
        case CpuLevel::avx2:
            return cpuLacksForAvx2();
        case CpuLevel::avx2BitManipulation:
            return cpuLacksForAvx2BitManipulation();
        case CpuLevel::avx512Compress:
            return cpuLacksForAvx512Compress();
    }
    return "?";
}

// Whether this processor runs code built for `level`, whatever the build's cap.
inline bool processorRuns(CpuLevel level) {
    return processorLacks(level) == nullptr;
}

// Whether this processor runs code built for `level` and the build lets it.
inline bool cpuRuns(CpuLevel level) {
    return level <= kCpuLevelCap && processorRuns(level);
}

// One form of a stage's kernels: its name ("plain", "sse2", "avx2"...), the instructions it needs
// and the stage's own struct of function pointers. The plain form of a stage is the reference its
// vector forms must equal; those live in <stage>_sse2.cpp and <stage>_avx2.cpp beside it.
template <typename Kernels>
struct KernelSet {
    const char* name;
    CpuLevel level;
    Kernels kernels;
};

// The forms of one stage that this processor runs, plain first and the widest last: a stage makes
// it once (a function-local static) and copies best() into its table at start-up, so that a call
// costs one indirect jump; the tests run every form against the plain one.
template <typename Kernels>
class KernelSets {
  public:
    KernelSets(std::initializer_list<KernelSet<Kernels>> sets) : built_(sets) {
        for (const KernelSet<Kernels>& set : sets) {
            if (cpuRuns(set.level)) sets_.push_back(set);
        }
    }

    std::span<const KernelSet<Kernels>> all() const { return sets_; }
    // Every form the stage is built with, also those this processor or build does not run: the
    // tests list each, and say why they leave one out.
    std::span<const KernelSet<Kernels>> built() const { return built_; }
    const KernelSet<Kernels>& plain() const { return sets_.front(); }
    const Kernels& best() const { return sets_.back().kernels; }

  private:
    std::vector<KernelSet<Kernels>> built_;
    std::vector<KernelSet<Kernels>> sets_;
};

}  // namespace codec
