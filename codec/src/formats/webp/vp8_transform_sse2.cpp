// The inverse transforms with SSE2 on 16-bit lanes, two blocks side by side. The plain forms
// compute in 32 bits; every sum stays inside 16 bits while no coefficient exceeds
// kLaneBound in magnitude (the largest, in the last pass, is below 30400), so blocks within it
// take the vector form and the rare others the plain one, with the same results.
#include <cstring>

#include "formats/webp/vp8_predict.h"
#include "formats/webp/vp8_transform.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace codec {

namespace {

constexpr int16_t kLaneBound = 2048;

// a * 20091 / 65536 + a and a * 35468 / 65536 rounded down, as the plain mul1 and mul2; 35468
// does not fit a signed 16-bit lane and is taken as 35468 - 65536 with a added back.
inline __m128i mul1(__m128i a) {
    return _mm_add_epi16(a, _mm_mulhi_epi16(a, _mm_set1_epi16(20091)));
}
inline __m128i mul2(__m128i a) {
    return _mm_add_epi16(a, _mm_mulhi_epi16(a, _mm_set1_epi16(35468 - 65536)));
}

// Whether every one of the n coefficients lies within the bound.
inline bool withinBound(const int16_t* in, int n) {
    const __m128i bound = _mm_set1_epi16(kLaneBound);
    const __m128i low = _mm_set1_epi16(-kLaneBound);
    __m128i out = _mm_setzero_si128();
    for (int i = 0; i < n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        out = _mm_or_si128(out, _mm_or_si128(_mm_cmpgt_epi16(v, bound), _mm_cmplt_epi16(v, low)));
    }
    return _mm_movemask_epi8(out) == 0;
}

// Transposes the 4 x 4 blocks held in the low and high halves of four vectors.
inline void transpose(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
    const __m128i ab0 = _mm_unpacklo_epi16(a, b), ab1 = _mm_unpackhi_epi16(a, b);
    const __m128i cd0 = _mm_unpacklo_epi16(c, d), cd1 = _mm_unpackhi_epi16(c, d);
    const __m128i lo0 = _mm_unpacklo_epi32(ab0, cd0), lo1 = _mm_unpackhi_epi32(ab0, cd0);
    const __m128i hi0 = _mm_unpacklo_epi32(ab1, cd1), hi1 = _mm_unpackhi_epi32(ab1, cd1);
    a = _mm_unpacklo_epi64(lo0, hi0);
    b = _mm_unpackhi_epi64(lo0, hi0);
    c = _mm_unpacklo_epi64(lo1, hi1);
    d = _mm_unpackhi_epi64(lo1, hi1);
}

// One butterfly pass: lanes are columns (first pass) or lines (second pass).
inline void pass(__m128i& r0, __m128i& r1, __m128i& r2, __m128i& r3) {
    const __m128i a = _mm_add_epi16(r0, r2);
    const __m128i b = _mm_sub_epi16(r0, r2);
    const __m128i c = _mm_sub_epi16(mul2(r1), mul1(r3));
    const __m128i d = _mm_add_epi16(mul1(r1), mul2(r3));
    r0 = _mm_add_epi16(a, d);
    r1 = _mm_add_epi16(b, c);
    r2 = _mm_sub_epi16(b, c);
    r3 = _mm_sub_epi16(a, d);
}

inline __m128i loadRow(const int16_t* in, int row, bool two) {
    const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 4 * row));
    if (!two) return a;
    return _mm_unpacklo_epi64(a,
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 16 + 4 * row)));
}

// Adds the residual lines (4 or 8 samples each) to dst with the clamp to 0..255.
inline void addToLines(__m128i r0, __m128i r1, __m128i r2, __m128i r3, uint8_t* dst, bool two) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i rows[4] = {r0, r1, r2, r3};
    for (int y = 0; y < 4; ++y) {
        uint8_t* line = dst + y * kVP8Bps;
        __m128i p;
        if (two) {
            p = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line));
        } else {
            int32_t v;
            std::memcpy(&v, line, 4);
            p = _mm_cvtsi32_si128(v);
        }
        const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi8(p, zero), rows[y]);
        const __m128i out = _mm_packus_epi16(sum, sum);
        if (two) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(line), out);
        } else {
            const int32_t v = _mm_cvtsi128_si32(out);
            std::memcpy(line, &v, 4);
        }
    }
}

inline void transformVector(const int16_t* in, uint8_t* dst, bool two) {
    __m128i r0 = loadRow(in, 0, two), r1 = loadRow(in, 1, two);
    __m128i r2 = loadRow(in, 2, two), r3 = loadRow(in, 3, two);
    pass(r0, r1, r2, r3);
    transpose(r0, r1, r2, r3);
    r0 = _mm_add_epi16(r0, _mm_set1_epi16(4));
    pass(r0, r1, r2, r3);
    r0 = _mm_srai_epi16(r0, 3);
    r1 = _mm_srai_epi16(r1, 3);
    r2 = _mm_srai_epi16(r2, 3);
    r3 = _mm_srai_epi16(r3, 3);
    // Lanes are now lines and the vectors columns: back to lines of samples.
    transpose(r0, r1, r2, r3);
    addToLines(r0, r1, r2, r3, dst, two);
}

}  // namespace

void transformOneSse2(const int16_t* in, uint8_t* dst) {
    if (withinBound(in, 16)) {
        transformVector(in, dst, false);
    } else {
        transformOnePlain(in, dst);
    }
}

void transformTwoSse2(const int16_t* in, uint8_t* dst) {
    if (withinBound(in, 32)) {
        transformVector(in, dst, true);
    } else {
        transformOnePlain(in, dst);
        transformOnePlain(in + 16, dst + 4);
    }
}

void transformDCSse2(const int16_t* in, uint8_t* dst) {
    // (dc + 4) >> 3 lies within -4096..4096, so the sums fit 16 bits whatever the coefficient.
    const __m128i dc = _mm_set1_epi16(static_cast<int16_t>((in[0] + 4) >> 3));
    const __m128i zero = _mm_setzero_si128();
    for (int y = 0; y < 4; ++y) {
        uint8_t* line = dst + y * kVP8Bps;
        int32_t v;
        std::memcpy(&v, line, 4);
        const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), dc);
        v = _mm_cvtsi128_si32(_mm_packus_epi16(sum, sum));
        std::memcpy(line, &v, 4);
    }
}

}  // namespace codec

#endif  // __SSE2__
