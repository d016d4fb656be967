#pragma once

#include <cstdint>

namespace codec {

// The conversion of limited-range BT.601 YUV to RGB in 14-bit fixed point; offsets for Y - 16
// and U, V - 128 and the rounding half are folded into the constants.
inline uint8_t vp8ClipRgb(int v) {
    return v < 0 ? 0 : v > 4194303 ? 255 : static_cast<uint8_t>(v >> 14);
}
inline uint8_t yuvToR(int y, int v) {
    return vp8ClipRgb(19077 * y + 26149 * v - 3644112);
}
inline uint8_t yuvToG(int y, int u, int v) {
    return vp8ClipRgb(19077 * y - 6419 * u - 13320 * v + 2229552);
}
inline uint8_t yuvToB(int y, int u) {
    return vp8ClipRgb(19077 * y + 33050 * u - 4527440);
}
inline void yuvToRgba(int y, int u, int v, uint8_t* rgba) {
    rgba[0] = yuvToR(y, v);
    rgba[1] = yuvToG(y, u, v);
    rgba[2] = yuvToB(y, u);
    rgba[3] = 255;
}

// Converts `len` pixels from luma and per-pixel chroma to RGBA with alpha 255.
using VP8YuvRowFunc = void (*)(const uint8_t* y, const int16_t* u, const int16_t* v, uint8_t* dst,
                               int len);
void yuvRowToRgbaPlain(const uint8_t* y, const int16_t* u, const int16_t* v, uint8_t* dst, int len);

// The interpolated chroma of one plane for the pixel pairs first .. first + n - 1 (pair i
// holds pixels 2i - 1 and 2i, between samples i - 1 and i of the chroma line above, t, and the
// current one, c): the top row's values into top[0 .. 2n), the bottom row's into bottom.
using VP8ChromaPairsFunc = void (*)(const uint8_t* t, const uint8_t* c, int first, int n,
                                    int16_t* top, int16_t* bottom);
void chromaPairsPlain(const uint8_t* t, const uint8_t* c, int first, int n, int16_t* top,
                      int16_t* bottom);

// Converts one pair of output rows with the fancy upsampler: chroma is interpolated from the
// chroma line above (topU, topV) and the current one (curU, curV) with weights 9-3-3-1. Without
// a bottom line (bottomY and bottomDst null) only the top row is written. `len` is the width in
// pixels; the chroma lines hold (len + 1) / 2 samples. `convert` turns the interpolated rows
// into RGBA, `pairs` interpolates the chroma.
void upsampleRows(const uint8_t* topY, const uint8_t* bottomY, const uint8_t* topU,
                  const uint8_t* topV, const uint8_t* curU, const uint8_t* curV, uint8_t* topDst,
                  uint8_t* bottomDst, int len, VP8YuvRowFunc convert, VP8ChromaPairsFunc pairs);

// The same, pixel by pixel: the reference of the above.
void upsampleRowsPlain(const uint8_t* topY, const uint8_t* bottomY, const uint8_t* topU,
                       const uint8_t* topV, const uint8_t* curU, const uint8_t* curV,
                       uint8_t* topDst, uint8_t* bottomDst, int len);

}  // namespace codec
