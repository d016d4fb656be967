#pragma once

#include <cstdint>
#include <limits>

namespace codec {

// a × b × c without wrapping, for sizes read from a file: a non-positive factor gives 0, a
// product past 64 bits the largest 64-bit value, which every limit refuses.
inline int64_t saturatedProduct(int64_t a, int64_t b, int64_t c = 1) {
    if (a <= 0 || b <= 0 || c <= 0) return 0;
    int64_t ab = 0;
    int64_t abc = 0;
    if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc)) {
        return std::numeric_limits<int64_t>::max();
    }
    return abc;
}

}  // namespace codec
