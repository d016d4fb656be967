#pragma once

namespace codec {

// Whether the processor runs AVX2 code: the kernels that have an AVX2 form choose it by this
// once, at start-up.
inline bool cpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace codec
