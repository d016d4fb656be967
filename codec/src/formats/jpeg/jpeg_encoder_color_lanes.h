#pragma once

#include <cstdint>

// What the plain and the vector forms of the encoder's colour conversion share
// (jpeg_encoder_color.cpp, jpeg_encoder_color_sse2.cpp, jpeg_encoder_color_avx2.cpp).

namespace codec {

namespace {

inline void convertPixel(int r, int g, int b, const int32_t* t, int8_t* y, int8_t* cb, int8_t* cr) {
    *y = static_cast<int8_t>(((t[r] + t[256 + g] + t[512 + b]) >> 16) - 128);
    *cb = static_cast<int8_t>(((t[768 + r] + t[1024 + g] + t[1280 + b]) >> 16) - 128);
    *cr = static_cast<int8_t>(((t[1280 + r] + t[1536 + g] + t[1792 + b]) >> 16) - 128);
}

inline void convertPlain(const uint8_t* pixels, int count, int channels, const int32_t* rgbYuv,
                         int8_t* y, int8_t* cb, int8_t* cr) {
    for (int x = 0; x < count; ++x, pixels += channels) {
        convertPixel(pixels[0], pixels[1], pixels[2], rgbYuv, y + x, cb + x, cr + x);
    }
}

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

}  // namespace

}  // namespace codec
