#include <cstring>

#include "formats/webp/vp8l_rgba.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codec {

void argbToRgbaSse2(const uint32_t* argb, uint8_t* rgba, int count) {
    int x = 0;
#if defined(__SSE2__)
    // In memory an ARGB word is B, G, R, A: swap the first and third bytes of each.
    const __m128i keep = _mm_set1_epi32(static_cast<int32_t>(0xff00ff00u));
    const __m128i low = _mm_set1_epi32(0xff);
    for (; x + 4 <= count; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(argb + x));
        const __m128i r = _mm_and_si128(_mm_srli_epi32(p, 16), low);
        const __m128i b = _mm_slli_epi32(_mm_and_si128(p, low), 16);
        const __m128i out = _mm_or_si128(_mm_and_si128(p, keep), _mm_or_si128(r, b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba + 4 * x), out);
    }
#endif
    argbToRgbaPlain(argb + x, rgba + 4 * x, count - x);
}

}  // namespace codec
