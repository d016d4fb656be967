#pragma once

#include <cstdint>
#include <cstring>

#include "formats/jpeg/jpeg_color.h"

// The row kernels of jpeg_color.h in the compiler's generic vectors, 16 pixels at a time: one
// source for the SSE2 and AVX2 forms (jpeg_color_sse2.cpp, jpeg_color_avx2.cpp), every helper
// always inlined so that it takes the instruction set of the kernel that calls it.

namespace codec {

namespace {

using I16x16 = int16_t __attribute__((vector_size(32)));
using U8x16 = uint8_t __attribute__((vector_size(16)));
using U64x2 = uint64_t __attribute__((vector_size(16)));

[[gnu::always_inline]] inline U8x16 load16(const uint8_t* p) {
    U8x16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// By reference: a 32-byte vector passed by value would change the calling convention between the
// SSE2 and AVX2 builds of the kernels (the function is always inlined anyway).
[[gnu::always_inline]] inline U8x16 clampToBytes(const I16x16& in) {
    I16x16 v = in < 0 ? 0 : in;
    v = v > 255 ? 255 : v;
    return __builtin_convertvector(v, U8x16);
}

// The YCbCr arithmetic of jpeg_color.cpp's tables in 16-bit lanes, exactly: with d = c - 128,
// (359 d) >> 8 = d + ((103 d) >> 8) and (454 d) >> 8 = d + ((198 d) >> 8), since 256 d is a
// multiple of 256; and (-88 db - 183 dr) >> 8 = ((73 dr - 88 db) >> 8) - dr. No product leaves
// 16 bits.
template <bool kByteShuffle>
[[gnu::always_inline]] inline void ycc16(const U8x16& y, const U8x16& cb, const U8x16& cr,
                                         uint8_t* rgb) {
    const I16x16 luma = __builtin_convertvector(y, I16x16);
    const I16x16 db = __builtin_convertvector(cb, I16x16) - 128;
    const I16x16 dr = __builtin_convertvector(cr, I16x16) - 128;
    const U8x16 r = clampToBytes(luma + dr + ((103 * dr) >> 8));
    const U8x16 g = clampToBytes(luma + ((73 * dr - 88 * db) >> 8) - dr);
    const U8x16 b = clampToBytes(luma + db + ((198 * db) >> 8));
    if constexpr (kByteShuffle) {
        // R0 G0 B0 R1 ...: the red and green bytes first, then blue into its places.
        const U8x16 rg0 =
            __builtin_shufflevector(r, g, 0, 16, 0, 1, 17, 0, 2, 18, 0, 3, 19, 0, 4, 20, 0, 5);
        const U8x16 rg1 =
            __builtin_shufflevector(r, g, 21, 0, 6, 22, 0, 7, 23, 0, 8, 24, 0, 9, 25, 0, 10, 26);
        const U8x16 rg2 =
            __builtin_shufflevector(r, g, 0, 11, 27, 0, 12, 28, 0, 13, 29, 0, 14, 30, 0, 15, 31, 0);
        const U8x16 out0 = __builtin_shufflevector(rg0, b, 0, 1, 16, 3, 4, 17, 6, 7, 18, 9, 10, 19,
                                                   12, 13, 20, 15);
        const U8x16 out1 = __builtin_shufflevector(rg1, b, 0, 21, 2, 3, 22, 5, 6, 23, 8, 9, 24, 11,
                                                   12, 25, 14, 15);
        const U8x16 out2 = __builtin_shufflevector(rg2, b, 26, 1, 2, 27, 4, 5, 28, 7, 8, 29, 10, 11,
                                                   30, 13, 14, 31);
        std::memcpy(rgb, &out0, 16);
        std::memcpy(rgb + 16, &out1, 16);
        std::memcpy(rgb + 32, &out2, 16);
    } else {
        // SSE2 has no byte shuffle: the bytes are laid out one by one.
        for (int i = 0; i < 16; ++i) {
            rgb[3 * i] = r[i];
            rgb[3 * i + 1] = g[i];
            rgb[3 * i + 2] = b[i];
        }
    }
}

template <bool kByteShuffle>
[[gnu::always_inline]] inline void yccRow(const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                                          uint8_t* rgb, int width) {
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        ycc16<kByteShuffle>(load16(y + x), load16(cb + x), load16(cr + x), rgb + 3 * x);
    }
    if (x < width) jpegYccRowPlain(y + x, cb + x, cr + x, rgb + 3 * x, width - x);
}

// Eight samples, each twice: in[0], in[0], in[1], in[1], ...
// The eight bytes go into the vector as one 64-bit lane: copied into half of a zeroed vector
// instead, GCC builds it on the stack and the 16-byte load waits on the 8-byte store.
[[gnu::always_inline]] inline U8x16 loadEightTwice(const uint8_t* in) {
    uint64_t bits;
    std::memcpy(&bits, in, sizeof bits);
    const auto v = reinterpret_cast<U8x16>(U64x2{bits, 0});
    return __builtin_shufflevector(v, v, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
}

// Chroma at half width: 16 pixels from 8 samples of each (which lie within the (width + 1) / 2
// samples of the row while x + 16 <= width).
template <bool kByteShuffle>
[[gnu::always_inline]] inline void yccHalfRow(const uint8_t* y, const uint8_t* cb,
                                              const uint8_t* cr, uint8_t* rgb, int width) {
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        ycc16<kByteShuffle>(load16(y + x), loadEightTwice(cb + x / 2), loadEightTwice(cr + x / 2),
                            rgb + 3 * x);
    }
    if (x < width) jpegYccHalfRowPlain(y + x, cb + x / 2, cr + x / 2, rgb + 3 * x, width - x);
}

// Each sample twice: out[2i] = out[2i + 1] = in[i], 16 samples at a time.
[[gnu::always_inline]] inline void replicateTwice(const uint8_t* in, uint8_t* out, int count) {
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const U8x16 v = load16(in + i);
        const U8x16 lo =
            __builtin_shufflevector(v, v, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        const U8x16 hi = __builtin_shufflevector(v, v, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29,
                                                 14, 30, 15, 31);
        std::memcpy(out + 2 * i, &lo, 16);
        std::memcpy(out + 2 * i + 16, &hi, 16);
    }
    for (; i < count; ++i) out[2 * i] = out[2 * i + 1] = in[i];
}

[[gnu::always_inline]] inline void replicateRow(const uint8_t* in, uint8_t* out, int width,
                                                int shift, uint8_t* scratch) {
    if (shift == 1) {
        // Whole pairs by vector; an odd last pixel on its own.
        replicateTwice(in, out, width / 2);
        if (width % 2 != 0) out[width - 1] = in[width / 2];
        return;
    }
    // By 4: twice by 2, through the scratch line.
    const int half = (width + 1) / 2;
    replicateTwice(in, scratch, half / 2);
    if (half % 2 != 0) scratch[half - 1] = in[half / 2];
    replicateTwice(scratch, out, width / 2);
    if (width % 2 != 0) out[width - 1] = scratch[width / 2];
}

}  // namespace

}  // namespace codec
