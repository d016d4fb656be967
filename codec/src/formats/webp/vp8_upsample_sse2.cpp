/*
 * Converts YUV rows to RGBA and interpolates chroma between two chroma lines, eight pixels or
 * eight pixel pairs per step. Each SSE2 loop takes whole groups of eight and hands the remainder
 * to the plain function, so its loads and stores stay within the lengths the caller gave. The
 * interpolated 16-bit chroma written by one function has the element type the other one reads.
 * Without SSE2 both names forward straight to the plain functions.
 */
#include "formats/webp/vp8_upsample_sse2.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codec {

#if defined(__SSE2__)

void yuvRowToRgbaSse2(const uint8_t* y, const int16_t* u, const int16_t* v, uint8_t* dst, int len) {
    // Products are formed exactly in 32 bits by pairing samples for pmaddwd; 33050 does not
    // fit 16 bits and is taken as 2 x 16525. The saturating packs give the clamp to 0..255.
    const __m128i zero = _mm_setzero_si128();
    // Each 32-bit lane holds two signed 16-bit factors: the low half multiplies Y and the high
    // half V, so one pmaddwd gives 19077 * y + 26149 * v.
    const __m128i kYV = _mm_set1_epi32((26149 << 16) | 19077);
    // The factor -6419 is masked to 0xe6ed and shifted as unsigned, since the shifted value does
    // not fit a signed int; pmaddwd still reads that half as -6419.
    const __m128i kYUg =
        _mm_set1_epi32(static_cast<int32_t>((uint32_t{0xffff & -6419} << 16) | 19077));
    const __m128i kV0g = _mm_set1_epi32(0xffff & -13320);
    const __m128i kYUb = _mm_set1_epi32((16525 << 16) | 19077);
    const __m128i kU0b = _mm_set1_epi32(16525);
    const __m128i offR = _mm_set1_epi32(-3644112);
    const __m128i offG = _mm_set1_epi32(2229552);
    const __m128i offB = _mm_set1_epi32(-4527440);
    const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xff));
    int x = 0;
    for (; x + 8 <= len; x += 8) {
        int64_t y8;
        std::memcpy(&y8, y + x, 8);
        const __m128i Y = _mm_unpacklo_epi8(_mm_cvtsi64_si128(y8), zero);
        const __m128i U = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + x));
        const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x));
        // For 8-bit chroma the shifted sums lie between -277 and 534, so the signed pack to 16
        // bits loses nothing and the clamp is left to packus. With y = 235 and v = 128, red is
        // 4186055 >> 14 = 255.
        auto channel = [](__m128i lo, __m128i hi) {
            return _mm_packs_epi32(_mm_srai_epi32(lo, 14), _mm_srai_epi32(hi, 14));
        };
        const __m128i yvLo = _mm_unpacklo_epi16(Y, V), yvHi = _mm_unpackhi_epi16(Y, V);
        const __m128i yuLo = _mm_unpacklo_epi16(Y, U), yuHi = _mm_unpackhi_epi16(Y, U);
        const __m128i v0Lo = _mm_unpacklo_epi16(V, zero), v0Hi = _mm_unpackhi_epi16(V, zero);
        const __m128i u0Lo = _mm_unpacklo_epi16(U, zero), u0Hi = _mm_unpackhi_epi16(U, zero);
        const __m128i r = channel(_mm_add_epi32(_mm_madd_epi16(yvLo, kYV), offR),
                                  _mm_add_epi32(_mm_madd_epi16(yvHi, kYV), offR));
        const __m128i g = channel(
            _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(yuLo, kYUg), _mm_madd_epi16(v0Lo, kV0g)),
                          offG),
            _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(yuHi, kYUg), _mm_madd_epi16(v0Hi, kV0g)),
                          offG));
        const __m128i b = channel(
            _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(yuLo, kYUb), _mm_madd_epi16(u0Lo, kU0b)),
                          offB),
            _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(yuHi, kYUb), _mm_madd_epi16(u0Hi, kU0b)),
                          offB));
        const __m128i r8 = _mm_packus_epi16(r, r);
        const __m128i g8 = _mm_packus_epi16(g, g);
        const __m128i b8 = _mm_packus_epi16(b, b);
        // Interleaving bytes to RG and BA, then 16-bit units, yields R, G, B, A in memory order.
        const __m128i rg = _mm_unpacklo_epi8(r8, g8);
        const __m128i ba = _mm_unpacklo_epi8(b8, alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * x), _mm_unpacklo_epi16(rg, ba));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * x + 16), _mm_unpackhi_epi16(rg, ba));
    }
    if (x < len) yuvRowToRgbaPlain(y + x, u + x, v + x, dst + 4 * x, len - x);
}

void chromaPairsSse2(const uint8_t* t, const uint8_t* c, int first, int n, int16_t* top,
                     int16_t* bottom) {
    // The sums stay below 2100, so 16-bit lanes compute them exactly.
    const __m128i zero = _mm_setzero_si128();
    const __m128i k8 = _mm_set1_epi16(8);
    auto load = [&](const uint8_t* p) {
        int64_t v;
        std::memcpy(&v, p, 8);
        return _mm_unpacklo_epi8(_mm_cvtsi64_si128(v), zero);
    };
    auto store = [](int16_t* p, __m128i left, __m128i right) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_unpacklo_epi16(left, right));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8), _mm_unpackhi_epi16(left, right));
    };
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        // The loads start at sample i - 1, so with pointers to the start of a chroma line `first`
        // must be at least 1.
        const int i = first + j;
        const __m128i tl = load(t + i - 1), tt = load(t + i);
        const __m128i l = load(c + i - 1), cc = load(c + i);
        const __m128i avg =
            _mm_add_epi16(_mm_add_epi16(tl, tt), _mm_add_epi16(_mm_add_epi16(l, cc), k8));
        const __m128i a = _mm_add_epi16(tt, l), b = _mm_add_epi16(tl, cc);
        // The weights 9-3-3-1 come from two shared diagonals: d12 is (tl + 3tt + 3l + cc + 8) >>
        // 3, and averaging it with tl gives 9tl + 3tt + 3l + cc over 16. With tl = l = 100 and tt
        // = cc = 200 both diagonals are 151, and the top pair becomes 125 and 175.
        const __m128i d12 = _mm_srai_epi16(_mm_add_epi16(avg, _mm_add_epi16(a, a)), 3);
        const __m128i d03 = _mm_srai_epi16(_mm_add_epi16(avg, _mm_add_epi16(b, b)), 3);
        store(top + 2 * j, _mm_srai_epi16(_mm_add_epi16(d12, tl), 1),
              _mm_srai_epi16(_mm_add_epi16(d03, tt), 1));
        store(bottom + 2 * j, _mm_srai_epi16(_mm_add_epi16(d03, l), 1),
              _mm_srai_epi16(_mm_add_epi16(d12, cc), 1));
    }
    if (j < n) chromaPairsPlain(t, c, first + j, n - j, top + 2 * j, bottom + 2 * j);
}

#else

void chromaPairsSse2(const uint8_t* t, const uint8_t* c, int first, int n, int16_t* top,
                     int16_t* bottom) {
    chromaPairsPlain(t, c, first, n, top, bottom);
}

void yuvRowToRgbaSse2(const uint8_t* y, const int16_t* u, const int16_t* v, uint8_t* dst, int len) {
    yuvRowToRgbaPlain(y, u, v, dst, len);
}

#endif

}  // namespace codec
