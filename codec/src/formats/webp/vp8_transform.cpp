#include "formats/webp/vp8_transform.h"

#include <algorithm>

#include "formats/webp/vp8_predict.h"

namespace codec {

namespace {

// sqrt(2) cos(pi / 8) and sqrt(2) sin(pi / 8) in 16-bit fixed point; the first is a + a * 20091
// / 65536 written as one product. In 64 bits: the first pass's sums of damaged coefficients
// overflow a 32-bit product.
inline int mul1(int a) {
    return static_cast<int>((int64_t{a} * 85627) >> 16);
}
inline int mul2(int a) {
    return static_cast<int>((int64_t{a} * 35468) >> 16);
}

inline void store(uint8_t* dst, int x, int y, int v) {
    uint8_t& p = dst[x + y * kVP8Bps];
    p = static_cast<uint8_t>(std::clamp(p + (v >> 3), 0, 255));
}

}  // namespace

void transformOnePlain(const int16_t* in, uint8_t* dst) {
    int t[16];
    // Vertical pass over the columns.
    for (int i = 0; i < 4; ++i) {
        const int a = in[i] + in[8 + i];
        const int b = in[i] - in[8 + i];
        const int c = mul2(in[4 + i]) - mul1(in[12 + i]);
        const int d = mul1(in[4 + i]) + mul2(in[12 + i]);
        t[i] = a + d;
        t[4 + i] = b + c;
        t[8 + i] = b - c;
        t[12 + i] = a - d;
    }
    // Horizontal pass over the rows, with the rounding of the final shift.
    for (int y = 0; y < 4; ++y) {
        const int* r = t + 4 * y;
        const int dc = r[0] + 4;
        const int a = dc + r[2];
        const int b = dc - r[2];
        const int c = mul2(r[1]) - mul1(r[3]);
        const int d = mul1(r[1]) + mul2(r[3]);
        store(dst, 0, y, a + d);
        store(dst, 1, y, b + c);
        store(dst, 2, y, b - c);
        store(dst, 3, y, a - d);
    }
}

void transformTwoPlain(const int16_t* in, uint8_t* dst) {
    transformOnePlain(in, dst);
    transformOnePlain(in + 16, dst + 4);
}

void transformAC3Plain(const int16_t* in, uint8_t* dst) {
    // Column 0 carries in[0] and in[4], column 1 only in[1]: each row is the butterfly of
    // (row's column-0 value, in[1], 0, 0).
    const int a = in[0] + 4;
    const int c4 = mul2(in[4]);
    const int d4 = mul1(in[4]);
    const int c1 = mul2(in[1]);
    const int d1 = mul1(in[1]);
    const int rows[4] = {a + d4, a + c4, a - c4, a - d4};
    for (int y = 0; y < 4; ++y) {
        store(dst, 0, y, rows[y] + d1);
        store(dst, 1, y, rows[y] + c1);
        store(dst, 2, y, rows[y] - c1);
        store(dst, 3, y, rows[y] - d1);
    }
}

void transformDCPlain(const int16_t* in, uint8_t* dst) {
    const int dc = in[0] + 4;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) store(dst, x, y, dc);
    }
}

void transformWHTPlain(const int16_t* in, int16_t* out) {
    int t[16];
    for (int i = 0; i < 4; ++i) {
        const int a = in[i] + in[12 + i];
        const int b = in[4 + i] + in[8 + i];
        const int c = in[4 + i] - in[8 + i];
        const int d = in[i] - in[12 + i];
        t[i] = a + b;
        t[4 + i] = c + d;
        t[8 + i] = a - b;
        t[12 + i] = d - c;
    }
    for (int y = 0; y < 4; ++y) {
        const int* r = t + 4 * y;
        const int dc = r[0] + 3;
        const int a = dc + r[3];
        const int b = r[1] + r[2];
        const int c = r[1] - r[2];
        const int d = dc - r[3];
        out[16 * (4 * y + 0)] = static_cast<int16_t>((a + b) >> 3);
        out[16 * (4 * y + 1)] = static_cast<int16_t>((c + d) >> 3);
        out[16 * (4 * y + 2)] = static_cast<int16_t>((a - b) >> 3);
        out[16 * (4 * y + 3)] = static_cast<int16_t>((d - c) >> 3);
    }
}

}  // namespace codec
