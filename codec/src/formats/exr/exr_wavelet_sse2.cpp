#include "formats/exr/exr_wavelet.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codec {

#if defined(__SSE2__)

namespace {

// The pair steps of the plain form on 16-bit lanes: both work modulo 2^16, so the wrapping
// lane arithmetic gives the same values. (l, h) become (a, b).
struct Pair14 {
    static void apply(__m128i& l, __m128i& h) {
        const __m128i a = _mm_add_epi16(_mm_add_epi16(l, _mm_and_si128(h, _mm_set1_epi16(1))),
                                        _mm_srai_epi16(h, 1));
        h = _mm_sub_epi16(a, h);
        l = a;
    }
};

struct Pair16 {
    static void apply(__m128i& l, __m128i& h) {
        const __m128i b = _mm_sub_epi16(l, _mm_srli_epi16(h, 1));
        l = _mm_add_epi16(_mm_add_epi16(h, b), _mm_set1_epi16(static_cast<int16_t>(0x8000)));
        h = b;
    }
};

// Shifts of the eight 16-bit lanes by D lanes within each group of 2·D, toward lane 0 (down)
// and away from it (up).
template <int D>
__m128i down(__m128i v) {
    if constexpr (D == 1) return _mm_srli_epi32(v, 16);
    if constexpr (D == 2) return _mm_srli_epi64(v, 32);
    return _mm_srli_si128(v, 8);
}

template <int D>
__m128i up(__m128i v) {
    if constexpr (D == 1) return _mm_slli_epi32(v, 16);
    if constexpr (D == 2) return _mm_slli_epi64(v, 32);
    return _mm_slli_si128(v, 8);
}

// Lane 0 of each group of 2·D lanes.
template <int D>
__m128i firstLanes() {
    if constexpr (D == 1) return _mm_set1_epi32(0xFFFF);
    if constexpr (D == 2) return _mm_set_epi32(0, 0xFFFF, 0, 0xFFFF);
    return _mm_set_epi32(0, 0, 0, 0xFFFF);
}

// The horizontal pairs of the blocks in v: lane 0 of each group of 2·D lanes holds a left
// value, lane D the right one. Lanes between them come out as garbage for the caller to drop.
template <typename Step, int D>
__m128i horizontal(__m128i v) {
    __m128i l = v;
    __m128i h = down<D>(v);
    Step::apply(l, h);
    return _mm_or_si128(_mm_and_si128(l, firstLanes<D>()), up<D>(h));
}

template <typename Step, int D>
int64_t level(uint16_t* row, uint16_t* below, int64_t blocks) {
    constexpr int64_t perVector = 8 / (2 * D);
    // The corners' lanes, 0 and D of each group; the others keep the values loaded.
    const __m128i corners = _mm_or_si128(firstLanes<D>(), up<D>(firstLanes<D>()));
    int64_t k = 0;
    for (; k + perVector <= blocks; k += perVector) {
        auto* top = reinterpret_cast<__m128i*>(row + 2 * D * k);
        auto* bottom = reinterpret_cast<__m128i*>(below + 2 * D * k);
        const __m128i t0 = _mm_loadu_si128(top);
        const __m128i b0 = _mm_loadu_si128(bottom);
        __m128i t = t0;
        __m128i b = b0;
        Step::apply(t, b);
        t = horizontal<Step, D>(t);
        b = horizontal<Step, D>(b);
        if constexpr (D > 1) {
            t = _mm_or_si128(_mm_and_si128(corners, t), _mm_andnot_si128(corners, t0));
            b = _mm_or_si128(_mm_and_si128(corners, b), _mm_andnot_si128(corners, b0));
        }
        _mm_storeu_si128(top, t);
        _mm_storeu_si128(bottom, b);
    }
    return k;
}

template <typename Step>
int64_t levelOf(uint16_t* row, uint16_t* below, int64_t blocks, int distance) {
    switch (distance) {
        case 1:
            return level<Step, 1>(row, below, blocks);
        case 2:
            return level<Step, 2>(row, below, blocks);
        case 4:
            return level<Step, 4>(row, below, blocks);
        default:
            return 0;
    }
}

}  // namespace

int64_t waveletLevelSse2(uint16_t* row, uint16_t* below, int64_t blocks, int distance,
                         bool fourteenBits) {
    return fourteenBits ? levelOf<Pair14>(row, below, blocks, distance)
                        : levelOf<Pair16>(row, below, blocks, distance);
}

#endif

}  // namespace codec
