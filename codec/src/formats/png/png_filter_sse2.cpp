#include "formats/png/png_filter_sse2.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codec {

#if defined(__SSE2__)

namespace {

// Loads and stores of one pixel of Bpp bytes (3 or 4) in the low bytes of a register.
template <int Bpp>
inline __m128i loadPixel(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, Bpp);
    return _mm_cvtsi32_si128(static_cast<int>(v));
}

template <int Bpp>
inline void storePixel(uint8_t* p, __m128i v) {
    const uint32_t bits = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
    std::memcpy(p, &bits, Bpp);
}

inline __m128i abs16(__m128i x) {
    return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}

template <int Bpp>
void subRow(uint8_t* row, size_t length) {
    __m128i a = _mm_setzero_si128();
    for (size_t i = 0; i < length; i += Bpp) {
        a = _mm_add_epi8(loadPixel<Bpp>(row + i), a);
        storePixel<Bpp>(row + i, a);
    }
}

template <int Bpp>
void averageRow(uint8_t* row, const uint8_t* prev, size_t length) {
    const __m128i one = _mm_set1_epi8(1);
    __m128i a = _mm_setzero_si128();
    for (size_t i = 0; i < length; i += Bpp) {
        const __m128i b = loadPixel<Bpp>(prev + i);
        // floor((a + b) / 2): the rounded-up average less the carry of odd sums.
        const __m128i avg =
            _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        a = _mm_add_epi8(loadPixel<Bpp>(row + i), avg);
        storePixel<Bpp>(row + i, a);
    }
}

template <int Bpp>
void paethRow(uint8_t* row, const uint8_t* prev, size_t length) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero;  // left, 16-bit lanes
    __m128i c = zero;  // upper left
    for (size_t i = 0; i < length; i += Bpp) {
        const __m128i b = _mm_unpacklo_epi8(loadPixel<Bpp>(prev + i), zero);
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
        const __m128i x =
            _mm_add_epi8(loadPixel<Bpp>(row + i), _mm_packus_epi16(predictor, predictor));
        storePixel<Bpp>(row + i, x);
        a = _mm_unpacklo_epi8(x, zero);
        c = b;
    }
}

template <int Bpp>
bool unfilterFixed(PngFilterType type, uint8_t* row, const uint8_t* prev, size_t length) {
    switch (type) {
        case PngFilterType::sub:
            subRow<Bpp>(row, length);
            return true;
        case PngFilterType::average:
            averageRow<Bpp>(row, prev, length);
            return true;
        case PngFilterType::paeth:
            paethRow<Bpp>(row, prev, length);
            return true;
        default:
            return false;
    }
}

}  // namespace

bool unfilterRowSse2(PngFilterType type, uint8_t* row, const uint8_t* previous, size_t length,
                     int bpp) {
    if (bpp == 3) return unfilterFixed<3>(type, row, previous, length);
    if (bpp == 4) return unfilterFixed<4>(type, row, previous, length);
    return false;
}

#else

bool unfilterRowSse2(PngFilterType, uint8_t*, const uint8_t*, size_t, int) {
    return false;
}

#endif

}  // namespace codec
