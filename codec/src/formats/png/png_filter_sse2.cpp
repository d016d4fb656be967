#include "formats/png/png_filter.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codec {

#if defined(__SSE2__)

namespace {

// One pixel in the low 4 bytes of a register. At 3 bytes per pixel the 4th byte is the next
// pixel's first, still filtered: the kernels add 0 to it (the predictor is masked), so the
// 4-byte store writes it back unchanged. Loads and stores are whole 4-byte moves: narrower ones
// would stall on store forwarding from one pixel to the next.
inline __m128i load4(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

inline void store4(uint8_t* p, __m128i v) {
    const int32_t bits = _mm_cvtsi128_si32(v);
    std::memcpy(p, &bits, 4);
}

inline __m128i abs16(__m128i x) {
    return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}

// The predictor of one pixel from the left (a), above (b) and upper left (c), as bytes.
struct Sub {
    static __m128i predict(__m128i a, __m128i, __m128i) { return a; }
};

struct Average {
    static __m128i predict(__m128i a, __m128i b, __m128i) {
        // floor((a + b) / 2): the rounded-up average less the carry of odd sums.
        return _mm_sub_epi8(_mm_avg_epu8(a, b),
                            _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
    }
};

struct Paeth {
    static __m128i predict(__m128i a8, __m128i b8, __m128i c8) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i a = _mm_unpacklo_epi8(a8, zero);
        const __m128i b = _mm_unpacklo_epi8(b8, zero);
        const __m128i c = _mm_unpacklo_epi8(c8, zero);
        const __m128i bc = _mm_sub_epi16(b, c);  // p - a
        const __m128i ac = _mm_sub_epi16(a, c);  // p - b
        const __m128i pa = abs16(bc);
        const __m128i pb = abs16(ac);
        const __m128i pc = abs16(_mm_add_epi16(bc, ac));  // p - c
        const __m128i smallest = _mm_min_epi16(_mm_min_epi16(pa, pb), pc);
        // a where pa is smallest, else b where pb is, else c: the tie order of the rules.
        const __m128i useA = _mm_cmpeq_epi16(pa, smallest);
        const __m128i useB = _mm_andnot_si128(useA, _mm_cmpeq_epi16(pb, smallest));
        const __m128i useC = _mm_andnot_si128(_mm_or_si128(useA, useB), _mm_set1_epi16(-1));
        const __m128i predictor = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(useA, a), _mm_and_si128(useB, b)), _mm_and_si128(useC, c));
        return _mm_packus_epi16(predictor, predictor);
    }
};

template <int Bpp, typename Filter>
void unfilterPixels(uint8_t* row, const uint8_t* prev, size_t length) {
    if (length == 0) return;
    const __m128i mask = _mm_cvtsi32_si128(Bpp == 3 ? 0x00FFFFFF : -1);
    __m128i a = _mm_setzero_si128();
    __m128i c = _mm_setzero_si128();
    // All pixels but the last: 4-byte moves stay inside the row.
    const size_t last = length - Bpp;
    for (size_t i = 0; i < last; i += Bpp) {
        const __m128i b = prev ? load4(prev + i) : _mm_setzero_si128();
        const __m128i x =
            _mm_add_epi8(load4(row + i), _mm_and_si128(Filter::predict(a, b, c), mask));
        store4(row + i, x);
        a = x;
        c = b;
    }
    // The last pixel through a 4-byte copy.
    uint8_t pixel[4] = {0, 0, 0, 0}, above[4] = {0, 0, 0, 0};
    std::memcpy(pixel, row + last, Bpp);
    if (prev) std::memcpy(above, prev + last, Bpp);
    const __m128i x = _mm_add_epi8(load4(pixel), Filter::predict(a, load4(above), c));
    store4(pixel, x);
    std::memcpy(row + last, pixel, Bpp);
}

template <int Bpp>
bool unfilterFixed(PngFilterType type, uint8_t* row, const uint8_t* prev, size_t length) {
    switch (type) {
        case PngFilterType::sub:
            unfilterPixels<Bpp, Sub>(row, nullptr, length);
            return true;
        case PngFilterType::average:
            unfilterPixels<Bpp, Average>(row, prev, length);
            return true;
        case PngFilterType::paeth:
            unfilterPixels<Bpp, Paeth>(row, prev, length);
            return true;
        default:
            return false;
    }
}

}  // namespace

void unfilterRowSse2(PngFilterType type, uint8_t* row, const uint8_t* previous, size_t length,
                     int bpp) {
    if (length % static_cast<size_t>(bpp) == 0) {
        if (bpp == 3 && unfilterFixed<3>(type, row, previous, length)) return;
        if (bpp == 4 && unfilterFixed<4>(type, row, previous, length)) return;
    }
    unfilterRowUnrolled(type, row, previous, length, bpp);
}

#endif

}  // namespace codec
