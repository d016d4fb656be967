#pragma once

// The intrinsics of the AVX-512 kernels, for their files (<stage>_avx512.cpp) alone: GCC 12's
// AVX-512 intrinsics start some results from an undefined vector, which its uninitialised-use
// checks report where they are inlined, so those checks stay off for the rest of the file
// (clang has no such checks).

#if defined(__x86_64__)
#include <immintrin.h>

#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif
