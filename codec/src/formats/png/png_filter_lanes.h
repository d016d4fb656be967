#pragma once

#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "formats/png/png_filter.h"

// The serial filters (sub, average, paeth) at 3 and 4 bytes per pixel, the channels of a pixel
// undone side by side in one register: one source for the SSE2 and AVX2 forms
// (png_filter_sse2.cpp, png_filter_avx2.cpp). Every helper is always inlined, so that it takes
// the instruction set of the kernel that calls it; Paeth is written in the compiler's generic
// vectors, which AVX2 turns into single absolute-value and blend instructions.

namespace codec {

namespace {

using PngI16x8 = int16_t __attribute__((vector_size(16)));

// One pixel in the low 4 bytes of a register. Loads and stores are whole 4-byte moves: narrower
// ones would stall on store forwarding from one pixel to the next. At 3 bytes per pixel a
// pixel's store also writes the next pixel's first byte, with a value of no use that the next
// store (or the last pixel's copy) puts right; so each pixel's filtered bytes are loaded before
// the pixel to their left is stored, and the last pixel's before the loop. That also keeps every
// load off the chain of pixels: a load waiting on the store before it would wait for them all.
[[gnu::always_inline]] inline __m128i load4(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

[[gnu::always_inline]] inline void store4(uint8_t* p, __m128i v) {
    const int32_t bits = _mm_cvtsi128_si32(v);
    std::memcpy(p, &bits, 4);
}

[[gnu::always_inline]] inline PngI16x8 widen(__m128i bytes) {
    return reinterpret_cast<PngI16x8>(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
}

[[gnu::always_inline]] inline __m128i narrow(PngI16x8 lanes) {
    const __m128i v = reinterpret_cast<__m128i>(lanes);
    return _mm_packus_epi16(v, v);
}

[[gnu::always_inline]] inline PngI16x8 abs16(PngI16x8 x) {
    const PngI16x8 negated = -x;
    return x > negated ? x : negated;
}

// One pixel unfiltered by Paeth on 16-bit lanes, ordered so that the fewest steps depend on a
// (the pixel just unfiltered, which the next pixel waits for): each neighbour is added to the
// filtered bytes before the choice, and a wins unless its distance exceeds the smaller of the
// others, then b unless its distance exceeds c's.
[[gnu::always_inline]] inline PngI16x8 unfilterPaeth16(PngI16x8 filtered, PngI16x8 a, PngI16x8 b,
                                                       PngI16x8 c) {
    const PngI16x8 pa = abs16(b - c);            // |p - a|
    const PngI16x8 pb = abs16(a - c);            // |p - b|
    const PngI16x8 pc = abs16(a - (c + c - b));  // |p - c|
    const PngI16x8 withA = (filtered + a) & 0xFF;
    const PngI16x8 withB = (filtered + b) & 0xFF;
    const PngI16x8 withC = (filtered + c) & 0xFF;
    const PngI16x8 withBOrC = pb > pc ? withC : withB;
    const PngI16x8 nearer = pb < pc ? pb : pc;
    return pa > nearer ? withBOrC : withA;
}

// Sub adds the pixel to the left.
template <int Bpp>
[[gnu::always_inline]] inline void unfilterSub(uint8_t* row, size_t length) {
    if (length == 0) return;
    __m128i a = _mm_setzero_si128();
    // All pixels but the last: 4-byte moves stay inside the row.
    const size_t last = length - Bpp;
    uint8_t pixel[4] = {0, 0, 0, 0};
    std::memcpy(pixel, row + last, Bpp);
    __m128i filtered = last > 0 ? load4(row) : _mm_setzero_si128();
    for (size_t i = 0; i < last; i += Bpp) {
        const __m128i x = _mm_add_epi8(filtered, a);
        if (i + Bpp < last) filtered = load4(row + i + Bpp);
        store4(row + i, x);
        a = x;
    }
    // The last pixel through a 4-byte copy.
    store4(pixel, _mm_add_epi8(load4(pixel), a));
    std::memcpy(row + last, pixel, Bpp);
}

// Average keeps each pixel complemented from one to the next: the rounded-down average of a and
// b is the complement of the rounded-up average of their complements, which is one step, so
// the complement of the next pixel is two steps from the complement of this one.
template <int Bpp>
[[gnu::always_inline]] inline void unfilterAverage(uint8_t* row, const uint8_t* prev,
                                                   size_t length) {
    if (length == 0) return;
    const __m128i ones = _mm_set1_epi8(-1);
    __m128i notA = ones;
    const size_t last = length - Bpp;
    uint8_t pixel[4] = {0, 0, 0, 0};
    std::memcpy(pixel, row + last, Bpp);
    __m128i filtered = last > 0 ? load4(row) : _mm_setzero_si128();
    for (size_t i = 0; i < last; i += Bpp) {
        const __m128i notB = prev ? _mm_xor_si128(load4(prev + i), ones) : ones;
        const __m128i notX = _mm_sub_epi8(_mm_avg_epu8(notA, notB), filtered);
        if (i + Bpp < last) filtered = load4(row + i + Bpp);
        store4(row + i, _mm_xor_si128(notX, ones));
        notA = notX;
    }
    uint8_t above[4] = {0, 0, 0, 0};
    if (prev) std::memcpy(above, prev + last, Bpp);
    const __m128i notB = _mm_xor_si128(load4(above), ones);
    store4(pixel, _mm_xor_si128(_mm_sub_epi8(_mm_avg_epu8(notA, notB), load4(pixel)), ones));
    std::memcpy(row + last, pixel, Bpp);
}

// Paeth keeps the pixels in 16-bit lanes from one to the next, so that widening and narrowing
// stay off the chain.
template <int Bpp>
[[gnu::always_inline]] inline void unfilterPaeth(uint8_t* row, const uint8_t* prev, size_t length) {
    if (length == 0) return;
    PngI16x8 a = {};
    PngI16x8 c = {};
    const size_t last = length - Bpp;
    uint8_t pixel[4] = {0, 0, 0, 0};
    std::memcpy(pixel, row + last, Bpp);
    __m128i filtered = last > 0 ? load4(row) : _mm_setzero_si128();
    for (size_t i = 0; i < last; i += Bpp) {
        const PngI16x8 b = widen(load4(prev + i));
        const PngI16x8 x = unfilterPaeth16(widen(filtered), a, b, c);
        if (i + Bpp < last) filtered = load4(row + i + Bpp);
        store4(row + i, narrow(x));
        a = x;
        c = b;
    }
    uint8_t above[4] = {0, 0, 0, 0};
    std::memcpy(above, prev + last, Bpp);
    const PngI16x8 x = unfilterPaeth16(widen(load4(pixel)), a, widen(load4(above)), c);
    store4(pixel, narrow(x));
    std::memcpy(row + last, pixel, Bpp);
}

template <int Bpp>
[[gnu::always_inline]] inline bool unfilterFixedLanes(PngFilterType type, uint8_t* row,
                                                      const uint8_t* prev, size_t length) {
    switch (type) {
        case PngFilterType::sub:
            unfilterSub<Bpp>(row, length);
            return true;
        case PngFilterType::average:
            unfilterAverage<Bpp>(row, prev, length);
            return true;
        case PngFilterType::paeth:
            // With no row above, Paeth predicts from the left alone.
            if (!prev) {
                unfilterSub<Bpp>(row, length);
            } else {
                unfilterPaeth<Bpp>(row, prev, length);
            }
            return true;
        default:
            return false;
    }
}

// unfilterRow through the kernels above where they apply, unfilterRowUnrolled for the rest.
[[gnu::always_inline]] inline void unfilterRowLanes(PngFilterType type, uint8_t* row,
                                                    const uint8_t* previous, size_t length,
                                                    int bpp) {
    if (length % static_cast<size_t>(bpp) == 0) {
        if (bpp == 3 && unfilterFixedLanes<3>(type, row, previous, length)) return;
        if (bpp == 4 && unfilterFixedLanes<4>(type, row, previous, length)) return;
    }
    unfilterRowUnrolled(type, row, previous, length, bpp);
}

}  // namespace

}  // namespace codec
