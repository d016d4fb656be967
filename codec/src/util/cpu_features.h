#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace codec {

// Whether the processor runs AVX2 code (with POPCNT, which every AVX2 processor has): the
// kernels that have an AVX2 form choose it by this once, at start-up.
inline bool cpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

// Whether the processor also has the bit-manipulation instructions that come with AVX2 (BMI1,
// BMI2 and LZCNT), for the kernels that use them beside AVX2.
inline bool cpuHasAvx2BitManipulation() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // LZCNT is bit 5 of ECX in the extended leaf 0x80000001 (not every compiler's builtin
    // check names it).
    const bool lzcnt = __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx) && (ecx & (1u << 5)) != 0;
    return cpuHasAvx2() && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") && lzcnt;
#else
    return false;
#endif
}

// Whether the processor runs the AVX-512 kernels: F, BW, CD, VL, VBMI (byte permutes) and VBMI2
// (for the compress instructions), besides AVX2 and its bit-manipulation instructions.
inline bool cpuHasAvx512Compress() {
#if defined(__x86_64__) || defined(__i386__)
    return cpuHasAvx2BitManipulation() && __builtin_cpu_supports("popcnt") &&
           __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2");
#else
    return false;
#endif
}

}  // namespace codec
