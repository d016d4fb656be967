#include "formats/exr/exr_wavelet_sse2.h"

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

// The horizontal pairs of four blocks' rows: the even lanes hold the left values, the odd lanes
// the right ones.
template <typename Step>
__m128i horizontal(__m128i v) {
    __m128i l = v;
    __m128i h = _mm_srli_epi32(v, 16);
    Step::apply(l, h);
    return _mm_or_si128(_mm_and_si128(l, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(h, 16));
}

template <typename Step>
int64_t finest(uint16_t* row, uint16_t* below, int64_t blocks) {
    int64_t k = 0;
    for (; k + 4 <= blocks; k += 4) {
        __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * k));
        __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + 2 * k));
        Step::apply(top, bottom);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 2 * k), horizontal<Step>(top));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(below + 2 * k), horizontal<Step>(bottom));
    }
    return k;
}

}  // namespace

int64_t waveletFinestSse2(uint16_t* row, uint16_t* below, int64_t blocks, bool fourteenBits) {
    return fourteenBits ? finest<Pair14>(row, below, blocks) : finest<Pair16>(row, below, blocks);
}

#else

int64_t waveletFinestSse2(uint16_t*, uint16_t*, int64_t, bool) {
    return 0;
}

#endif

}  // namespace codec
