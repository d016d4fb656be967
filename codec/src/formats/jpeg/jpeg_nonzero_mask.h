#pragma once

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codec {

// Masks of a block's non-zero coefficients in zig-zag order (bit k for zig-zag position k), so
// that a refinement scan visits only the coefficients it changes instead of testing each one.

// byteMasks[i][b]: the zig-zag bits of the natural positions 8i to 8i + 7 whose bit is set in b.
extern const std::array<std::array<uint64_t, 256>, 8> jpegZigZagByteMasks;

// The reference: each coefficient tested in turn.
uint64_t jpegZigZagNonzeroPlain(const int16_t* coefficients);

// The 64 coefficients of one block, natural order.
[[gnu::always_inline]] inline uint64_t jpegZigZagNonzero(const int16_t* coefficients) {
#if defined(__SSE2__)
    // Natural-order mask from 16-bit compares, then mapped to zig-zag order a byte at a time.
    const __m128i zero = _mm_setzero_si128();
    uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const auto* p = reinterpret_cast<const __m128i*>(coefficients + 16 * i);
        const __m128i zeros = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_loadu_si128(p), zero),
                                              _mm_cmpeq_epi16(_mm_loadu_si128(p + 1), zero));
        const auto bits = static_cast<uint32_t>(~_mm_movemask_epi8(zeros) & 0xFFFF);
        mask |= jpegZigZagByteMasks[2 * i][bits & 255] | jpegZigZagByteMasks[2 * i + 1][bits >> 8];
    }
    return mask;
#else
    return jpegZigZagNonzeroPlain(coefficients);
#endif
}

}  // namespace codec
