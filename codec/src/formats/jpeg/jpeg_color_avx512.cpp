#include "formats/jpeg/jpeg_color.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <array>

// GCC 12's AVX-512 intrinsics start some results from an undefined vector, which its
// uninitialised-use checks report where they are inlined (clang has no such checks).
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The YCbCr rows 32 pixels at a time: the arithmetic of jpeg_color_lanes.h in 16-bit lanes,
// clamped by the saturating pack, and the three packed channels interleaved into RGB bytes by
// two byte permutes over two sources (VBMI) instead of a dozen shuffles and blends. Chroma at half
// width has its terms computed once per sample and then doubled.

namespace codec {

namespace {

// The chroma terms that are added to luma: red, green and blue, in 16-bit lanes.
struct ChromaTerms {
    __m256i r, g, b;
};

[[gnu::always_inline]] __attribute__((target("avx2"))) inline ChromaTerms chromaTerms(__m256i cb,
                                                                                      __m256i cr) {
    const __m256i bias = _mm256_set1_epi16(128);
    const __m256i db = _mm256_sub_epi16(cb, bias);
    const __m256i dr = _mm256_sub_epi16(cr, bias);
    const __m256i r =
        _mm256_add_epi16(dr, _mm256_srai_epi16(_mm256_mullo_epi16(dr, _mm256_set1_epi16(103)), 8));
    const __m256i g = _mm256_sub_epi16(
        _mm256_srai_epi16(_mm256_sub_epi16(_mm256_mullo_epi16(dr, _mm256_set1_epi16(73)),
                                           _mm256_mullo_epi16(db, _mm256_set1_epi16(88))),
                          8),
        dr);
    const __m256i b =
        _mm256_add_epi16(db, _mm256_srai_epi16(_mm256_mullo_epi16(db, _mm256_set1_epi16(198)), 8));
    return {r, g, b};
}

// 16 bytes widened to 16-bit lanes.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline __m256i widen(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Where the saturating pack of two vectors of pixels 0..15 and 16..31 puts pixel p: each
// 128-bit half packs eight of each, so pixels 8..15 and 16..23 trade places.
constexpr int packedPlace(int p) {
    return p < 8 || p >= 24 ? p : p < 16 ? p + 8 : p - 8;
}

// Byte i of the 96 output bytes comes from channel i % 3 of pixel i / 3: red and green are the
// first source (0..31, 32..63), blue the second (64..95).
struct InterleaveIndex {
    alignas(64) std::array<uint8_t, 64> first;
    alignas(64) std::array<uint8_t, 64> second;
};

constexpr InterleaveIndex makeInterleaveIndex() {
    InterleaveIndex index{};
    for (int i = 0; i < 96; ++i) {
        const int v = 32 * (i % 3) + packedPlace(i / 3);
        (i < 64 ? index.first[static_cast<size_t>(i)] : index.second[static_cast<size_t>(i - 64)]) =
            static_cast<uint8_t>(v);
    }
    return index;
}

constexpr InterleaveIndex kInterleave = makeInterleaveIndex();

// 32 pixels: luma y[0..31] and the chroma terms of pixels 0..15 (low) and 16..31 (high).
[[gnu::always_inline]] __attribute__((
    target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi"))) inline void
storePixels(const uint8_t* y, const ChromaTerms& low, const ChromaTerms& high, uint8_t* rgb) {
    const __m256i y0 = widen(y);
    const __m256i y1 = widen(y + 16);
    const __m256i r =
        _mm256_packus_epi16(_mm256_add_epi16(y0, low.r), _mm256_add_epi16(y1, high.r));
    const __m256i g =
        _mm256_packus_epi16(_mm256_add_epi16(y0, low.g), _mm256_add_epi16(y1, high.g));
    const __m256i b =
        _mm256_packus_epi16(_mm256_add_epi16(y0, low.b), _mm256_add_epi16(y1, high.b));
    const __m512i rg = _mm512_inserti64x4(_mm512_castsi256_si512(r), g, 1);
    const __m512i blue = _mm512_castsi256_si512(b);
    const __m512i first = _mm512_permutex2var_epi8(
        rg, _mm512_load_si512(reinterpret_cast<const void*>(kInterleave.first.data())), blue);
    const __m512i second = _mm512_permutex2var_epi8(
        rg, _mm512_load_si512(reinterpret_cast<const void*>(kInterleave.second.data())), blue);
    _mm512_storeu_si512(reinterpret_cast<void*>(rgb), first);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(rgb + 64), _mm512_castsi512_si256(second));
}

}  // namespace

__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi"))) void jpegYccRowAvx512(
    const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, int width) {
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const ChromaTerms low = chromaTerms(widen(cb + x), widen(cr + x));
        const ChromaTerms high = chromaTerms(widen(cb + x + 16), widen(cr + x + 16));
        storePixels(y + x, low, high, rgb + 3 * x);
    }
    if (x < width) jpegYccRowAvx2(y + x, cb + x, cr + x, rgb + 3 * x, width - x);
}

__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi"))) void jpegYccHalfRowAvx512(
    const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, int width) {
    int x = 0;
    // 16 samples of each chroma row serve 32 pixels (all within the (width + 1) / 2 samples of
    // the row while x + 32 <= width). The quadword order 0, 2, 1, 3 puts samples 0..3 and 4..7
    // into the low halves of the two 128-bit lanes, so that unpacking each term with itself
    // gives pixels 0..15, and 8..15 into the high halves for pixels 16..31.
    for (; x + 32 <= width; x += 32) {
        const ChromaTerms t = chromaTerms(_mm256_permute4x64_epi64(widen(cb + x / 2), 0xd8),
                                          _mm256_permute4x64_epi64(widen(cr + x / 2), 0xd8));
        const ChromaTerms low{_mm256_unpacklo_epi16(t.r, t.r), _mm256_unpacklo_epi16(t.g, t.g),
                              _mm256_unpacklo_epi16(t.b, t.b)};
        const ChromaTerms high{_mm256_unpackhi_epi16(t.r, t.r), _mm256_unpackhi_epi16(t.g, t.g),
                               _mm256_unpackhi_epi16(t.b, t.b)};
        storePixels(y + x, low, high, rgb + 3 * x);
    }
    if (x < width) jpegYccHalfRowAvx2(y + x, cb + x / 2, cr + x / 2, rgb + 3 * x, width - x);
}

}  // namespace codec

#endif
