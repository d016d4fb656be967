#include "formats/jpeg/jpeg_encoder_color.h"
#include "formats/jpeg/jpeg_encoder_color_lanes.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace codec {

namespace {

// Y, Cb, Cr of four pixels from their (r, g) and (g, b) pairs: 32-bit lanes holding r | g << 16
// and g | b << 16.
inline void yccFromPairs(__m128i rg, __m128i gb, __m128i& y, __m128i& cb, __m128i& cr) {
    const __m128i sumY = _mm_add_epi32(_mm_madd_epi16(rg, _mm_set1_epi32(pair(19595, 19235))),
                                       _mm_madd_epi16(gb, _mm_set1_epi32(pair(19235, 7471))));
    y = _mm_srai_epi32(_mm_add_epi32(sumY, _mm_set1_epi32(kYOffset)), 16);
    const __m128i b15 = _mm_slli_epi32(_mm_srli_epi32(gb, 16), 15);
    const __m128i sumCb =
        _mm_add_epi32(_mm_madd_epi16(rg, _mm_set1_epi32(pair(-11059, -21709))), b15);
    cb = _mm_srai_epi32(_mm_add_epi32(sumCb, _mm_set1_epi32(kCOffset)), 16);
    const __m128i r15 = _mm_slli_epi32(_mm_and_si128(rg, _mm_set1_epi32(0xFFFF)), 15);
    const __m128i sumCr =
        _mm_add_epi32(_mm_madd_epi16(gb, _mm_set1_epi32(pair(-27439, -5329))), r15);
    cr = _mm_srai_epi32(_mm_add_epi32(sumCr, _mm_set1_epi32(kCOffset)), 16);
}

}  // namespace

// Eight pixels at a time: the channels are gathered into 16-bit lanes one by one (SSE2 has no
// byte shuffle), the sums are vector work.
void convertJpegPixelsSse2(const uint8_t* pixels, int count, int channels, const int32_t* rgbYuv,
                           int8_t* y, int8_t* cb, int8_t* cr) {
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        alignas(16) int16_t r[8], g[8], b[8];
        const uint8_t* p = pixels + static_cast<size_t>(x) * channels;
        for (int i = 0; i < 8; ++i, p += channels) {
            r[i] = p[0];
            g[i] = p[1];
            b[i] = p[2];
        }
        const __m128i rv = _mm_load_si128(reinterpret_cast<const __m128i*>(r));
        const __m128i gv = _mm_load_si128(reinterpret_cast<const __m128i*>(g));
        const __m128i bv = _mm_load_si128(reinterpret_cast<const __m128i*>(b));
        __m128i out[3][2];
        for (int h = 0; h < 2; ++h) {
            const __m128i rg = h == 0 ? _mm_unpacklo_epi16(rv, gv) : _mm_unpackhi_epi16(rv, gv);
            const __m128i gb = h == 0 ? _mm_unpacklo_epi16(gv, bv) : _mm_unpackhi_epi16(gv, bv);
            yccFromPairs(rg, gb, out[0][h], out[1][h], out[2][h]);
        }
        int8_t* targets[3] = {y + x, cb + x, cr + x};
        for (int c = 0; c < 3; ++c) {
            const __m128i words = _mm_packs_epi32(out[c][0], out[c][1]);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(targets[c]), _mm_packs_epi16(words, words));
        }
    }
    convertPlain(pixels + static_cast<size_t>(x) * channels, count - x, channels, rgbYuv, y + x,
                 cb + x, cr + x);
}

}  // namespace codec

#endif
