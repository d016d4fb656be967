/*
 * Turns two luma rows and the half-width chroma lines around them into RGBA, smoothing the chroma
 * between samples. The first pixel, and the last one of an even width, blend the two chroma lines
 * only vertically; the pixels between go in pairs, each weighing four chroma samples.
 * upsampleRowsPlain does this pixel by pixel, while upsampleRows hands the pairs to the given
 * functions in chunks. Both need len to be at least 1, and a null bottomY skips the bottom row.
 */
#include "formats/webp/vp8_upsample.h"

#include <algorithm>

namespace codec {

namespace {

// The chroma of the two pixels between two chroma samples.
struct Pair {
    int left;
    int right;
};

// Weights 3 to 1, rounded: 100 and 60 give 362 >> 2 = 90.
inline int edge(int nearer, int farther) {
    return (3 * nearer + farther + 2) >> 2;
}

// Pixels 2i - 1 and 2i lie between chroma samples i - 1 and i of the top (t) and current (c)
// chroma lines.
inline void interpolate(const uint8_t* t, const uint8_t* c, int i, Pair& top, Pair& bottom) {
    // Each result approximates weights of 9, 3, 3 and 1 sixteenths, with 9 for the nearest sample,
    // by averaging that sample with a diagonal mean. For tl 100, tt 60, l 20 and cc 40, avg is
    // 228, d12 is 48 and d03 is 63, giving 74 and 61 on top, 41 and 44 below.
    const int tl = t[i - 1], tt = t[i], l = c[i - 1], cc = c[i];
    const int avg = tl + tt + l + cc + 8;
    const int d12 = (avg + 2 * (tt + l)) >> 3;
    const int d03 = (avg + 2 * (tl + cc)) >> 3;
    top = {(d12 + tl) >> 1, (d03 + tt) >> 1};
    bottom = {(d03 + l) >> 1, (d12 + cc) >> 1};
}

}  // namespace

void yuvRowToRgbaPlain(const uint8_t* y, const int16_t* u, const int16_t* v, uint8_t* dst,
                       int len) {
    for (int x = 0; x < len; ++x) yuvToRgba(y[x], u[x], v[x], dst + 4 * x);
}

// Since interpolate reads sample i - 1, first must be at least 1. Both outputs receive 2 * n
// values, ordered as the pixels from 2 * first - 1 on.
void chromaPairsPlain(const uint8_t* t, const uint8_t* c, int first, int n, int16_t* top,
                      int16_t* bottom) {
    for (int j = 0; j < n; ++j) {
        Pair tp, bp;
        interpolate(t, c, first + j, tp, bp);
        top[2 * j] = static_cast<int16_t>(tp.left), top[2 * j + 1] = static_cast<int16_t>(tp.right);
        bottom[2 * j] = static_cast<int16_t>(bp.left);
        bottom[2 * j + 1] = static_cast<int16_t>(bp.right);
    }
}

void upsampleRowsPlain(const uint8_t* topY, const uint8_t* bottomY, const uint8_t* topU,
                       const uint8_t* topV, const uint8_t* curU, const uint8_t* curV,
                       uint8_t* topDst, uint8_t* bottomDst, int len) {
    yuvToRgba(topY[0], edge(topU[0], curU[0]), edge(topV[0], curV[0]), topDst);
    if (bottomY) yuvToRgba(bottomY[0], edge(curU[0], topU[0]), edge(curV[0], topV[0]), bottomDst);
    for (int i = 1; i <= (len - 1) / 2; ++i) {
        Pair tu, bu, tv, bv;
        interpolate(topU, curU, i, tu, bu);
        interpolate(topV, curV, i, tv, bv);
        yuvToRgba(topY[2 * i - 1], tu.left, tv.left, topDst + 4 * (2 * i - 1));
        yuvToRgba(topY[2 * i], tu.right, tv.right, topDst + 4 * (2 * i));
        if (bottomY) {
            yuvToRgba(bottomY[2 * i - 1], bu.left, bv.left, bottomDst + 4 * (2 * i - 1));
            yuvToRgba(bottomY[2 * i], bu.right, bv.right, bottomDst + 4 * (2 * i));
        }
    }
    // An odd width ends on the right half of a pair; an even one leaves a last pixel with no
    // chroma sample to its right.
    if ((len & 1) == 0) {
        const int last = len / 2 - 1;
        yuvToRgba(topY[len - 1], edge(topU[last], curU[last]), edge(topV[last], curV[last]),
                  topDst + 4 * (len - 1));
        if (bottomY) {
            yuvToRgba(bottomY[len - 1], edge(curU[last], topU[last]), edge(curV[last], topV[last]),
                      bottomDst + 4 * (len - 1));
        }
    }
}

void upsampleRows(const uint8_t* topY, const uint8_t* bottomY, const uint8_t* topU,
                  const uint8_t* topV, const uint8_t* curU, const uint8_t* curV, uint8_t* topDst,
                  uint8_t* bottomDst, int len, VP8YuvRowFunc convert, VP8ChromaPairsFunc pairs) {
    // The edges pixel by pixel; the pairs between them in chunks, through per-pixel chroma.
    yuvToRgba(topY[0], edge(topU[0], curU[0]), edge(topV[0], curV[0]), topDst);
    if (bottomY) yuvToRgba(bottomY[0], edge(curU[0], topU[0]), edge(curV[0], topV[0]), bottomDst);
    constexpr int kChunk = 32;  // pairs
    int16_t tu[2 * kChunk], tv[2 * kChunk], bu[2 * kChunk], bv[2 * kChunk];
    // For len 100 there are 49 pairs, in chunks of 32 and 17 that start at pixels 1 and 65; pixel
    // 99 is left to the edge case.
    const int count = (len - 1) / 2;
    for (int i0 = 1; i0 <= count; i0 += kChunk) {
        const int n = std::min(kChunk, count - i0 + 1);
        pairs(topU, curU, i0, n, tu, bu);
        pairs(topV, curV, i0, n, tv, bv);
        const int x = 2 * i0 - 1;
        convert(topY + x, tu, tv, topDst + 4 * x, 2 * n);
        if (bottomY) convert(bottomY + x, bu, bv, bottomDst + 4 * x, 2 * n);
    }
    if ((len & 1) == 0 && len > 1) {
        const int last = len / 2 - 1;
        yuvToRgba(topY[len - 1], edge(topU[last], curU[last]), edge(topV[last], curV[last]),
                  topDst + 4 * (len - 1));
        if (bottomY) {
            yuvToRgba(bottomY[len - 1], edge(curU[last], topU[last]), edge(curV[last], topV[last]),
                      bottomDst + 4 * (len - 1));
        }
    }
}

}  // namespace codec
