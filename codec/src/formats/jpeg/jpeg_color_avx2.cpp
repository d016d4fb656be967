#include "formats/jpeg/jpeg_color_avx2.h"

#include <array>

#include "formats/jpeg/jpeg_color.h"
#include "formats/jpeg/jpeg_color_lanes.h"
#include "util/kernel_set.h"

#if defined(__x86_64__) || defined(__i386__)

namespace codec {

namespace {

// Byte shuffles that interleave 16 pixels of each channel into 48 RGB bytes within a 128-bit
// lane: output vector k takes byte i from channel c's vector by mask[k][c] (0x80: none).
struct InterleaveMasks {
    alignas(32) std::array<std::array<std::array<uint8_t, 32>, 3>, 3> mask;
};

constexpr InterleaveMasks makeInterleaveMasks() {
    InterleaveMasks m{};
    for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 32; ++i) {
                const int j = 16 * k + i % 16;
                m.mask[static_cast<size_t>(k)][static_cast<size_t>(c)][static_cast<size_t>(i)] =
                    static_cast<uint8_t>(j % 3 == c ? j / 3 : 0x80);
            }
        }
    }
    return m;
}

constexpr InterleaveMasks kInterleaveMasks = makeInterleaveMasks();

[[gnu::always_inline]] PM_TARGET_AVX2 inline __m256i loadMask(const std::array<uint8_t, 32>& mask) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(mask.data()));
}

// 32 pixels: luma y[0..31] with the chroma terms. The packed channels are put in pixel order
// (0..15 in the low lane, 16..31 in the high one), each lane interleaved by three shuffles per
// output vector, and the lanes' 48-byte runs stored in order.
[[gnu::always_inline]] PM_TARGET_AVX2 inline void storePixels(const uint8_t* y,
                                                              const PixelTerms& terms,
                                                              uint8_t* rgb) {
    const PackedChannels packed = packChannels(y, terms);
    const __m256i channels[3] = {_mm256_permute4x64_epi64(packed.r, 0xd8),
                                 _mm256_permute4x64_epi64(packed.g, 0xd8),
                                 _mm256_permute4x64_epi64(packed.b, 0xd8)};
    __m256i out[3];
#pragma GCC unroll 3
    for (size_t k = 0; k < 3; ++k) {
        const auto& mask = kInterleaveMasks.mask[k];
        out[k] =
            _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(channels[0], loadMask(mask[0])),
                                            _mm256_shuffle_epi8(channels[1], loadMask(mask[1]))),
                            _mm256_shuffle_epi8(channels[2], loadMask(mask[2])));
    }
    auto* dst = reinterpret_cast<__m256i*>(rgb);
    _mm256_storeu_si256(dst, _mm256_permute2x128_si256(out[0], out[1], 0x20));
    _mm256_storeu_si256(dst + 1, _mm256_permute2x128_si256(out[2], out[0], 0x30));
    _mm256_storeu_si256(dst + 2, _mm256_permute2x128_si256(out[1], out[2], 0x31));
}

}  // namespace

PM_TARGET_AVX2 void jpegYccRowAvx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                                   uint8_t* rgb, int width) {
    int x = 0;
    for (; x + 32 <= width; x += 32) storePixels(y + x, fullTerms(cb + x, cr + x), rgb + 3 * x);
    if (x < width) yccRow<true>(y + x, cb + x, cr + x, rgb + 3 * x, width - x);
}

PM_TARGET_AVX2 void jpegReplicateRowAvx2(const uint8_t* in, uint8_t* out, int width, int shift,
                                         uint8_t* scratch) {
    replicateRow(in, out, width, shift, scratch);
}

PM_TARGET_AVX2 void jpegYccHalfRowAvx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                                       uint8_t* rgb, int width) {
    int x = 0;
    // The chroma samples lie within the (width + 1) / 2 of the row while x + 32 <= width.
    for (; x + 32 <= width; x += 32) {
        storePixels(y + x, halfTerms(cb + x / 2, cr + x / 2), rgb + 3 * x);
    }
    if (x < width) yccHalfRow<true>(y + x, cb + x / 2, cr + x / 2, rgb + 3 * x, width - x);
}

}  // namespace codec

#endif
