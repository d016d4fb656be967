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
// would stall on store forwarding from one pixel to the next. For the same reason each pixel's
// filtered bytes are loaded before the pixel to their left is stored: at 3 bytes per pixel that
// store covers the next pixel's first byte, and a load waiting on it would wait for the whole
// chain of pixels before it.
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

inline __m128i widen(__m128i bytes) {
    return _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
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

// The Paeth predictor on 16-bit lanes, ordered so that the fewest steps depend on a (the pixel
// just unfiltered, which the next pixel waits for): a wins unless its distance exceeds the
// smaller of the others, then b unless its distance exceeds c's.
inline __m128i paeth16(__m128i a, __m128i b, __m128i c) {
    const __m128i bc = _mm_sub_epi16(b, c);  // p - a
    const __m128i ac = _mm_sub_epi16(a, c);  // p - b
    const __m128i pa = abs16(bc);
    const __m128i pb = abs16(ac);
    const __m128i pc = abs16(_mm_add_epi16(bc, ac));  // p - c
    const __m128i bOrC =
        _mm_xor_si128(b, _mm_and_si128(_mm_cmpgt_epi16(pb, pc), _mm_xor_si128(b, c)));
    const __m128i notA = _mm_cmpgt_epi16(pa, _mm_min_epi16(pb, pc));
    return _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
}

template <int Bpp, typename Filter>
void unfilterPixels(uint8_t* row, const uint8_t* prev, size_t length) {
    if (length == 0) return;
    const __m128i mask = _mm_cvtsi32_si128(Bpp == 3 ? 0x00FFFFFF : -1);
    __m128i a = _mm_setzero_si128();
    __m128i c = _mm_setzero_si128();
    // All pixels but the last: 4-byte moves stay inside the row.
    const size_t last = length - Bpp;
    __m128i filtered = last > 0 ? load4(row) : _mm_setzero_si128();
    for (size_t i = 0; i < last; i += Bpp) {
        const __m128i b = prev ? load4(prev + i) : _mm_setzero_si128();
        const __m128i x = _mm_add_epi8(filtered, _mm_and_si128(Filter::predict(a, b, c), mask));
        if (i + Bpp < last) filtered = load4(row + i + Bpp);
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

// Paeth keeps the pixels in 16-bit lanes from one to the next, so that widening and narrowing
// stay off the chain; at 3 bytes per pixel the 4th lane is zero and the 4th byte is stored as
// it was loaded.
template <int Bpp>
void unfilterPaeth(uint8_t* row, const uint8_t* prev, size_t length) {
    if (length == 0) return;
    const __m128i keep = _mm_set_epi16(0, 0, 0, 0, Bpp == 3 ? 0 : 0xFF, 0xFF, 0xFF, 0xFF);
    const __m128i fourth = _mm_cvtsi32_si128(Bpp == 3 ? static_cast<int32_t>(0xFF000000) : 0);
    __m128i a = _mm_setzero_si128();
    __m128i c = _mm_setzero_si128();
    const size_t last = length - Bpp;
    __m128i filtered = last > 0 ? load4(row) : _mm_setzero_si128();
    for (size_t i = 0; i < last; i += Bpp) {
        const __m128i b = widen(load4(prev + i));
        const __m128i x = _mm_and_si128(_mm_add_epi16(widen(filtered), paeth16(a, b, c)), keep);
        const __m128i stored =
            _mm_or_si128(_mm_packus_epi16(x, x), _mm_and_si128(filtered, fourth));
        if (i + Bpp < last) filtered = load4(row + i + Bpp);
        store4(row + i, stored);
        a = x;
        c = b;
    }
    uint8_t pixel[4] = {0, 0, 0, 0}, above[4] = {0, 0, 0, 0};
    std::memcpy(pixel, row + last, Bpp);
    std::memcpy(above, prev + last, Bpp);
    const __m128i x = _mm_add_epi16(widen(load4(pixel)), paeth16(a, widen(load4(above)), c));
    store4(pixel, _mm_packus_epi16(_mm_and_si128(x, _mm_set1_epi16(0xFF)), x));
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
            // With no row above, Paeth predicts from the left alone.
            if (!prev) {
                unfilterPixels<Bpp, Sub>(row, nullptr, length);
            } else {
                unfilterPaeth<Bpp>(row, prev, length);
            }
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
