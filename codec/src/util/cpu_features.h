#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace codec {

// Each check names the first instructions of its group this processor lacks ("AVX2"), or gives
// nullptr when it has them all: the kernels choose their forms by them once, at start-up, and
// the tests say by the name why they leave a form out.

// AVX2, with POPCNT (which every AVX2 processor has).
inline const char* cpuLacksForAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    if (!__builtin_cpu_supports("avx2")) return "AVX2";
    if (!__builtin_cpu_supports("popcnt")) return "POPCNT";
    return nullptr;
#else
    return "AVX2";
#endif
}

// The above and the bit-manipulation instructions that come with AVX2 (BMI1, BMI2 and LZCNT),
// for the kernels that use them beside AVX2.
inline const char* cpuLacksForAvx2BitManipulation() {
#if defined(__x86_64__) || defined(__i386__)
    if (const char* lacking = cpuLacksForAvx2()) return lacking;
    if (!__builtin_cpu_supports("bmi")) return "BMI1";
    if (!__builtin_cpu_supports("bmi2")) return "BMI2";
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // LZCNT is bit 5 of ECX in the extended leaf 0x80000001 (not every compiler's builtin
    // check names it).
    if (!__get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx) || (ecx & (1u << 5)) == 0) {
        return "LZCNT";
    }
    return nullptr;
#else
    return "AVX2";
#endif
}

// The above and AVX-512 F, BW, CD, VL, VBMI (byte permutes) and VBMI2 (for the compress
// instructions), for the AVX-512 kernels.
inline const char* cpuLacksForAvx512Compress() {
#if defined(__x86_64__) || defined(__i386__)
    if (const char* lacking = cpuLacksForAvx2BitManipulation()) return lacking;
    if (!__builtin_cpu_supports("avx512f")) return "AVX-512 F";
    if (!__builtin_cpu_supports("avx512bw")) return "AVX-512 BW";
    if (!__builtin_cpu_supports("avx512cd")) return "AVX-512 CD";
    if (!__builtin_cpu_supports("avx512vl")) return "AVX-512 VL";
    if (!__builtin_cpu_supports("avx512vbmi")) return "AVX-512 VBMI";
    if (!__builtin_cpu_supports("avx512vbmi2")) return "AVX-512 VBMI2";
    return nullptr;
#else
    return "AVX-512 F";
#endif
}

}  // namespace codec
