#include "formats/jpeg/jpeg_color.h"
#include "formats/jpeg/jpeg_color_avx2.h"
#include "util/avx512_intrinsics.h"
#include "util/kernel_set.h"

#if defined(__x86_64__)
#include <array>

// The YCbCr rows of jpeg_color_avx2.h, the three packed channels interleaved into RGB bytes by
// two byte permutes over two sources (VBMI).

namespace codec {

namespace {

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

// 32 pixels: luma y[0..31] with the chroma terms.
[[gnu::always_inline]] PM_TARGET_AVX512_COMPRESS inline void storePixels(const uint8_t* y,
                                                                         const PixelTerms& terms,
                                                                         uint8_t* rgb) {
    const PackedChannels c = packChannels(y, terms);
    const __m512i rg = _mm512_inserti64x4(_mm512_castsi256_si512(c.r), c.g, 1);
    const __m512i blue = _mm512_castsi256_si512(c.b);
    const __m512i first = _mm512_permutex2var_epi8(
        rg, _mm512_load_si512(reinterpret_cast<const void*>(kInterleave.first.data())), blue);
    const __m512i second = _mm512_permutex2var_epi8(
        rg, _mm512_load_si512(reinterpret_cast<const void*>(kInterleave.second.data())), blue);
    _mm512_storeu_si512(reinterpret_cast<void*>(rgb), first);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(rgb + 64), _mm512_castsi512_si256(second));
}

}  // namespace

PM_TARGET_AVX512_COMPRESS void jpegYccRowAvx512(const uint8_t* y, const uint8_t* cb,
                                                const uint8_t* cr, uint8_t* rgb, int width) {
    int x = 0;
    for (; x + 32 <= width; x += 32) storePixels(y + x, fullTerms(cb + x, cr + x), rgb + 3 * x);
    if (x < width) jpegYccRowAvx2(y + x, cb + x, cr + x, rgb + 3 * x, width - x);
}

PM_TARGET_AVX512_COMPRESS void jpegYccHalfRowAvx512(const uint8_t* y, const uint8_t* cb,
                                                    const uint8_t* cr, uint8_t* rgb, int width) {
    int x = 0;
    // The chroma samples lie within the (width + 1) / 2 of the row while x + 32 <= width.
    for (; x + 32 <= width; x += 32) {
        storePixels(y + x, halfTerms(cb + x / 2, cr + x / 2), rgb + 3 * x);
    }
    if (x < width) jpegYccHalfRowAvx2(y + x, cb + x / 2, cr + x / 2, rgb + 3 * x, width - x);
}

}  // namespace codec

#endif
