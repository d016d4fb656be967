#include "formats/jpeg/jpeg_encoder_color.h"
#include "formats/jpeg/jpeg_encoder_color_lanes.h"
#include "util/kernel_set.h"

#if defined(__x86_64__)
#include <immintrin.h>

// The 32-byte vectors below never cross a non-inlined call, so their ABI does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace codec {

namespace {

// The sums of the SSE2 form for eight pixels.
[[gnu::always_inline]] PM_TARGET_AVX2 inline void yccFromPairs(__m256i rg, __m256i gb, __m256i& y,
                                                               __m256i& cb, __m256i& cr) {
    const __m256i sumY =
        _mm256_add_epi32(_mm256_madd_epi16(rg, _mm256_set1_epi32(pair(19595, 19235))),
                         _mm256_madd_epi16(gb, _mm256_set1_epi32(pair(19235, 7471))));
    y = _mm256_srai_epi32(_mm256_add_epi32(sumY, _mm256_set1_epi32(kYOffset)), 16);
    const __m256i b15 = _mm256_slli_epi32(_mm256_srli_epi32(gb, 16), 15);
    const __m256i sumCb =
        _mm256_add_epi32(_mm256_madd_epi16(rg, _mm256_set1_epi32(pair(-11059, -21709))), b15);
    cb = _mm256_srai_epi32(_mm256_add_epi32(sumCb, _mm256_set1_epi32(kCOffset)), 16);
    const __m256i r15 = _mm256_slli_epi32(_mm256_and_si256(rg, _mm256_set1_epi32(0xFFFF)), 15);
    const __m256i sumCr =
        _mm256_add_epi32(_mm256_madd_epi16(gb, _mm256_set1_epi32(pair(-27439, -5329))), r15);
    cr = _mm256_srai_epi32(_mm256_add_epi32(sumCr, _mm256_set1_epi32(kCOffset)), 16);
}

// Byte shuffles that turn four pixels of `Channels` bytes (one 128-bit lane) into their (r, g)
// and (g, b) pairs of 16-bit values.
template <int Channels>
PM_TARGET_AVX2 inline __m256i pairMask(int first, int second) {
    alignas(32) int8_t mask[32];
    for (int lane = 0; lane < 2; ++lane) {
        for (int i = 0; i < 4; ++i) {
            int8_t* m = mask + lane * 16 + i * 4;
            m[0] = static_cast<int8_t>(i * Channels + first);
            m[1] = -1;
            m[2] = static_cast<int8_t>(i * Channels + second);
            m[3] = -1;
        }
    }
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(mask));
}

// Sixteen pixels at a time: each 128-bit lane takes four pixels, shuffled into pairs.
template <int Channels>
PM_TARGET_AVX2 void convertAvx2Pixels(const uint8_t* pixels, int count, const int32_t* rgbYuv,
                                      int8_t* y, int8_t* cb, int8_t* cr) {
    const __m256i rgMask = pairMask<Channels>(0, 1), gbMask = pairMask<Channels>(1, 2);
    // The loads of the last four pixels read 16 bytes; with three bytes a pixel that is 4 bytes
    // past them, which must still be the row's.
    const int overrun = Channels == 3 ? 2 : 0;
    int x = 0;
    for (; x + 16 + overrun <= count; x += 16) {
        const uint8_t* p = pixels + static_cast<size_t>(x) * Channels;
        __m256i out[3][2];
#pragma GCC unroll 2
        for (int h = 0; h < 2; ++h) {
            const uint8_t* q = p + h * 8 * Channels;
            const __m256i bytes = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 4 * Channels)), 1);
            yccFromPairs(_mm256_shuffle_epi8(bytes, rgMask), _mm256_shuffle_epi8(bytes, gbMask),
                         out[0][h], out[1][h], out[2][h]);
        }
        int8_t* targets[3] = {y + x, cb + x, cr + x};
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c) {
            // out[c][0] holds pixels 0-3 | 4-7 and out[c][1] 8-11 | 12-15; the packs work per
            // 128-bit lane, so the quarters are put back in order afterwards.
            const __m256i words = _mm256_packs_epi32(out[c][0], out[c][1]);
            const __m256i bytes = _mm256_packs_epi16(words, words);
            const __m256i ordered =
                _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(targets[c]),
                             _mm256_castsi256_si128(ordered));
        }
    }
    convertPlain(pixels + static_cast<size_t>(x) * Channels, count - x, Channels, rgbYuv, y + x,
                 cb + x, cr + x);
}

}  // namespace

PM_TARGET_AVX2 void convertJpegPixelsAvx2(const uint8_t* pixels, int count, int channels,
                                          const int32_t* rgbYuv, int8_t* y, int8_t* cb,
                                          int8_t* cr) {
    if (channels == 3) return convertAvx2Pixels<3>(pixels, count, rgbYuv, y, cb, cr);
    if (channels == 4) return convertAvx2Pixels<4>(pixels, count, rgbYuv, y, cb, cr);
    convertJpegPixelsSse2(pixels, count, channels, rgbYuv, y, cb, cr);
}

}  // namespace codec

#endif
