#include "formats/jpeg/jpeg_encoder_color.h"

#include <algorithm>
#include <cmath>
#include "util/cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The 32-byte vectors below never cross a non-inlined call, so their ABI does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace codec {

uint8_t blendJpegChannel(int c, int alpha, int bg) {
    const double a = alpha / 255.0;
    const double value = std::round(c * a + bg * (1.0 - a));
    return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
}

namespace {

inline void convertPixel(int r, int g, int b, const int32_t* t, int8_t* y, int8_t* cb, int8_t* cr) {
    *y = static_cast<int8_t>(((t[r] + t[256 + g] + t[512 + b]) >> 16) - 128);
    *cb = static_cast<int8_t>(((t[768 + r] + t[1024 + g] + t[1280 + b]) >> 16) - 128);
    *cr = static_cast<int8_t>(((t[1280 + r] + t[1536 + g] + t[1792 + b]) >> 16) - 128);
}

void convertPlain(const uint8_t* pixels, int count, int channels, const int32_t* rgbYuv, int8_t* y,
                  int8_t* cb, int8_t* cr) {
    for (int x = 0; x < count; ++x, pixels += channels) {
        convertPixel(pixels[0], pixels[1], pixels[2], rgbYuv, y + x, cb + x, cr + x);
    }
}

#if defined(__x86_64__)
// The vector kernels compute the table's sums exactly, in 32-bit lanes from pairs of 16-bit
// values with pmaddwd (every coefficient below fits in 16 bits):
//   Y  = 19595 r + 19235 g + 19235 g + 7471 b + 32768
//   Cb = -11059 r - 21709 g + (b << 15) + 8421375
//   Cr = (r << 15) - 27439 g - 5329 b + 8421375
// The level shift (-128 after >> 16) is folded into the constants as -128 << 16.
constexpr int kYOffset = 32768 - (128 << 16);
constexpr int kCOffset = 8421375 - (128 << 16);

// Coefficient pairs for pmaddwd: the first in the low 16 bits.
constexpr int pair(int low, int high) {
    return static_cast<int>((static_cast<uint32_t>(high) << 16) | static_cast<uint16_t>(low));
}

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

// The same for eight pixels.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline void yccFromPairs(
    __m256i rg, __m256i gb, __m256i& y, __m256i& cb, __m256i& cr) {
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

// Eight pixels at a time: the channels are gathered into 16-bit lanes one by one (SSE2 has no
// byte shuffle), the sums are vector work.
void convertSse2(const uint8_t* pixels, int count, int channels, const int32_t* rgbYuv, int8_t* y,
                 int8_t* cb, int8_t* cr) {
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

// Byte shuffles that turn four pixels of `Channels` bytes (one 128-bit lane) into their (r, g)
// and (g, b) pairs of 16-bit values.
template <int Channels>
__attribute__((target("avx2"))) inline __m256i pairMask(int first, int second) {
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
__attribute__((target("avx2"))) void convertAvx2Pixels(const uint8_t* pixels, int count,
                                                       const int32_t* rgbYuv, int8_t* y, int8_t* cb,
                                                       int8_t* cr) {
    const __m256i rgMask = pairMask<Channels>(0, 1), gbMask = pairMask<Channels>(1, 2);
    // The loads of the last four pixels read 16 bytes; with three bytes a pixel that is 4 bytes
    // past them, which must still be the row's.
    const int overrun = Channels == 3 ? 2 : 0;
    int x = 0;
    for (; x + 16 + overrun <= count; x += 16) {
        const uint8_t* p = pixels + static_cast<size_t>(x) * Channels;
        __m256i out[3][2];
        for (int h = 0; h < 2; ++h) {
            const uint8_t* q = p + h * 8 * Channels;
            const __m256i bytes = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 4 * Channels)), 1);
            yccFromPairs(_mm256_shuffle_epi8(bytes, rgMask), _mm256_shuffle_epi8(bytes, gbMask),
                         out[0][h], out[1][h], out[2][h]);
        }
        int8_t* targets[3] = {y + x, cb + x, cr + x};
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

__attribute__((target("avx2"))) void convertAvx2(const uint8_t* pixels, int count, int channels,
                                                 const int32_t* rgbYuv, int8_t* y, int8_t* cb,
                                                 int8_t* cr) {
    if (channels == 3) return convertAvx2Pixels<3>(pixels, count, rgbYuv, y, cb, cr);
    if (channels == 4) return convertAvx2Pixels<4>(pixels, count, rgbYuv, y, cb, cr);
    convertSse2(pixels, count, channels, rgbYuv, y, cb, cr);
}
#endif

JpegColorKernel selectKernel() {
#if defined(__x86_64__)
    if (cpuHasAvx2()) return convertAvx2;
    return convertSse2;
#else
    return convertPlain;
#endif
}

const JpegColorKernel kKernel = selectKernel();

// Pixels with alpha are blended in runs of this many into a buffer (four bytes a pixel, the
// fourth unused), then converted.
constexpr int kBlendRun = 64;

}  // namespace

std::vector<JpegColorKernelEntry> jpegColorKernels() {
    std::vector<JpegColorKernelEntry> kernels = {{"plain", convertPlain}};
#if defined(__x86_64__)
    kernels.push_back({"sse2", convertSse2});
    if (cpuHasAvx2()) kernels.push_back({"avx2", convertAvx2});
#endif
    return kernels;
}

void convertJpegRow(const uint8_t* pixels, int width, int channels, bool alpha,
                    const JpegBackground& bg, const int32_t* rgbYuv, int8_t* y, int8_t* cb,
                    int8_t* cr, int paddedWidth) {
    if (alpha) {
        uint8_t blended[kBlendRun * 4];
        for (int start = 0; start < width; start += kBlendRun) {
            const int run = std::min(kBlendRun, width - start);
            const uint8_t* p = pixels + static_cast<size_t>(start) * channels;
            for (int i = 0; i < run; ++i, p += channels) {
                int r = p[0], g = p[1], b = p[2];
                const int a = p[3];
                // Fully opaque pixels keep their values exactly: c x 1 + bg x 0 = c.
                if (a != 255) {
                    r = blendJpegChannel(r, a, bg.r);
                    g = blendJpegChannel(g, a, bg.g);
                    b = blendJpegChannel(b, a, bg.b);
                }
                blended[i * 4] = static_cast<uint8_t>(r);
                blended[i * 4 + 1] = static_cast<uint8_t>(g);
                blended[i * 4 + 2] = static_cast<uint8_t>(b);
            }
            kKernel(blended, run, 4, rgbYuv, y + start, cb + start, cr + start);
        }
    } else {
        kKernel(pixels, width, channels, rgbYuv, y, cb, cr);
    }
    for (int x = width; x < paddedWidth; ++x) {
        y[x] = y[width - 1];
        cb[x] = cb[width - 1];
        cr[x] = cr[width - 1];
    }
}

}  // namespace codec
