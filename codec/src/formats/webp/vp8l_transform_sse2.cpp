#include <cstring>

#include "formats/webp/vp8l_transform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codec {

#if defined(__SSE2__)
namespace {

__m128i load4(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void store4(uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The average of each pair of bytes rounded down (the SSE2 average rounds up).
__m128i average2(__m128i a, __m128i b) {
    const __m128i odd = _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1));
    return _mm_sub_epi8(_mm_avg_epu8(a, b), odd);
}

// The modes whose prediction comes from the row above alone: four pixels at a time, as
// nothing of the row being undone is read (past the row's end the row above reads on into
// this row's first pixel, which is done before).
template <int Mode>
__m128i predictFromTop(const uint32_t* top, int x) {
    if constexpr (Mode == 0) {
        return _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    } else if constexpr (Mode == 2) {
        return load4(top + x);
    } else if constexpr (Mode == 3) {
        return load4(top + x + 1);
    } else if constexpr (Mode == 4) {
        return load4(top + x - 1);
    } else if constexpr (Mode == 8) {
        return average2(load4(top + x - 1), load4(top + x));
    } else {
        static_assert(Mode == 9);
        return average2(load4(top + x), load4(top + x + 1));
    }
}

template <int Mode>
void predictFromTopRun(uint32_t* row, const uint32_t* top, int x, int xEnd) {
    for (; x + 4 <= xEnd; x += 4) {
        store4(row + x, _mm_add_epi8(load4(row + x), predictFromTop<Mode>(top, x)));
    }
    vp8lPredictorAddPlain[Mode](row, top, x, xEnd);
}

__m128i widen(uint32_t pixel) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel)), _mm_setzero_si128());
}

// Mode 11: the left or the top pixel, whichever is nearer the gradient estimate. Each pixel
// needs the one just undone, so the pixels go one by one; the top side's distances of four
// pixels are found together.
void predictSelectRun(uint32_t* row, const uint32_t* top, int x, int xEnd) {
    const __m128i evenPixels = _mm_set_epi32(0, -1, 0, -1);
    for (; x + 4 <= xEnd; x += 4) {
        const __m128i t = load4(top + x);
        const __m128i tl = load4(top + x - 1);
        // Sums of pixels 0 and 2, then of 1 and 3, in the low bits of each half (the sum of
        // absolute differences of 8 bytes, the other pixel of each half zero on both sides);
        // the second pair moved up a pixel fills the gaps.
        const __m128i even =
            _mm_sad_epu8(_mm_and_si128(t, evenPixels), _mm_and_si128(tl, evenPixels));
        const __m128i odd = _mm_sad_epu8(_mm_srli_epi64(t, 32), _mm_srli_epi64(tl, 32));
        alignas(16) uint32_t topDistance[4];
        store4(topDistance, _mm_or_si128(even, _mm_slli_epi64(odd, 32)));
        uint32_t left = row[x - 1];
        for (int i = 0; i < 4; ++i) {
            const __m128i l = _mm_cvtsi32_si128(static_cast<int>(left));
            const __m128i c = _mm_cvtsi32_si128(static_cast<int>(top[x + i - 1]));
            const auto leftDistance = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_sad_epu8(l, c)));
            const uint32_t pred = topDistance[i] < leftDistance ? left : top[x + i];
            const __m128i sum = _mm_add_epi8(_mm_cvtsi32_si128(static_cast<int>(row[x + i])),
                                             _mm_cvtsi32_si128(static_cast<int>(pred)));
            left = static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
            row[x + i] = left;
        }
    }
    vp8lPredictorAddPlain[11](row, top, x, xEnd);
}

// Mode 12: left + top - top-left per channel, clamped.
void predictAddSubtractFullRun(uint32_t* row, const uint32_t* top, int x, int xEnd) {
    if (x >= xEnd) return;
    __m128i left = widen(row[x - 1]);
    for (; x < xEnd; ++x) {
        const __m128i pred = _mm_sub_epi16(_mm_add_epi16(left, widen(top[x])), widen(top[x - 1]));
        const uint32_t out = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_add_epi8(
            _mm_packus_epi16(pred, pred), _mm_cvtsi32_si128(static_cast<int>(row[x])))));
        row[x] = out;
        left = widen(out);
    }
}

// Mode 13: a = the average of left and top, then a + (a - top-left) / 2 per channel, the
// division rounding towards zero, clamped.
void predictAddSubtractHalfRun(uint32_t* row, const uint32_t* top, int x, int xEnd) {
    if (x >= xEnd) return;
    __m128i left = widen(row[x - 1]);
    for (; x < xEnd; ++x) {
        const __m128i a = _mm_srli_epi16(_mm_add_epi16(left, widen(top[x])), 1);
        const __m128i b = widen(top[x - 1]);
        // (a - b) / 2 towards zero: one added to a negative difference before the shift.
        const __m128i d = _mm_sub_epi16(_mm_sub_epi16(a, b), _mm_cmpgt_epi16(b, a));
        const __m128i pred = _mm_add_epi16(a, _mm_srai_epi16(d, 1));
        const uint32_t out = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_add_epi8(
            _mm_packus_epi16(pred, pred), _mm_cvtsi32_si128(static_cast<int>(row[x])))));
        row[x] = out;
        left = widen(out);
    }
}

}  // namespace
#endif

std::array<VP8LPredictorAdd, 16> vp8lPredictorAddSse2() {
    std::array<VP8LPredictorAdd, 16> modes = vp8lPredictorAddPlain;
#if defined(__SSE2__)
    modes[0] = modes[14] = modes[15] = predictFromTopRun<0>;
    modes[2] = predictFromTopRun<2>;
    modes[3] = predictFromTopRun<3>;
    modes[4] = predictFromTopRun<4>;
    modes[8] = predictFromTopRun<8>;
    modes[9] = predictFromTopRun<9>;
    modes[11] = predictSelectRun;
    modes[12] = predictAddSubtractFullRun;
    modes[13] = predictAddSubtractHalfRun;
#endif
    return modes;
}

void addGreenToBlueAndRedSse2(uint32_t* pixels, int count) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        const __m128i argb = load4(pixels + i);
        // Green moved down to bits 0-7, then copied to 16-23.
        const __m128i green = _mm_srli_epi32(_mm_and_si128(argb, _mm_set1_epi32(0xFF00)), 8);
        store4(pixels + i, _mm_add_epi8(argb, _mm_or_si128(green, _mm_slli_epi32(green, 16))));
    }
#endif
    addGreenToBlueAndRedPlain(pixels + i, count - i);
}

void colorTransformInverseSse2(uint32_t multipliers, uint32_t* pixels, int count) {
    int i = 0;
#if defined(__SSE2__)
    // (t * c) >> 5 for signed bytes t and c is the high half of (c * 256) * (t * 8): c sits in
    // the high byte of a 16-bit lane, and the low byte of the product is what the channel adds.
    const auto scaled = [](uint32_t m, int shift) {
        return static_cast<int16_t>(static_cast<int8_t>((m >> shift) & 0xFF) * 8);
    };
    // Lane 0 of each pixel (green over blue) takes green-to-blue, lane 1 (alpha over red)
    // green-to-red.
    const __m128i fromGreen =
        _mm_set_epi16(scaled(multipliers, 0), scaled(multipliers, 8), scaled(multipliers, 0),
                      scaled(multipliers, 8), scaled(multipliers, 0), scaled(multipliers, 8),
                      scaled(multipliers, 0), scaled(multipliers, 8));
    const __m128i fromRed = _mm_set1_epi32(static_cast<uint16_t>(scaled(multipliers, 16)));
    const __m128i greenMask = _mm_set1_epi32(0xFF00);
    const __m128i lowBytes = _mm_set1_epi16(0xFF);
    const __m128i blueMask = _mm_set1_epi32(0xFF);
    for (; i + 4 <= count; i += 4) {
        const __m128i argb = load4(pixels + i);
        // Green in the high byte of both lanes of each pixel.
        const __m128i green = _mm_and_si128(argb, greenMask);
        const __m128i greenBoth = _mm_or_si128(green, _mm_slli_epi32(green, 16));
        const __m128i fromGreenDelta =
            _mm_and_si128(_mm_mulhi_epi16(greenBoth, fromGreen), lowBytes);
        const __m128i redDone = _mm_add_epi8(argb, fromGreenDelta);
        // The new red in the high byte of lane 0.
        const __m128i red = _mm_and_si128(_mm_srli_epi32(redDone, 8), greenMask);
        const __m128i fromRedDelta = _mm_and_si128(_mm_mulhi_epi16(red, fromRed), blueMask);
        store4(pixels + i, _mm_add_epi8(redDone, fromRedDelta));
    }
#endif
    colorTransformInversePlain(multipliers, pixels + i, count - i);
}

}  // namespace codec
