#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The inverse transform of quantizeAndInverse in the compiler's generic vectors, for its SSE2
// and AVX2 forms (jpeg_quantize_io_sse2.cpp, jpeg_quantize_io_avx2.h): one source for both,
// 4 or 8 lanes (the AVX2 form brings its own dequantisation and row pass's first stage). Every
// helper is always inlined so that it takes the instruction set of the kernel that calls it; each
// form brings its own lane test and final store. The small loops are unrolled by pragma: at -O2 GCC
// keeps them as loops, and the vector arrays they index then live on the stack instead of in
// registers (twice the time per block).

namespace codec {

// The vector forms are exact while every dequantised coefficient lies within this (the
// intermediate values then stay below 2^31); a block beyond it is left to the plain transform.
constexpr int32_t kJpegInverseSimdLimit = 4096;

namespace {

using I32x4 = int32_t __attribute__((vector_size(16)));
using I32x8 = int32_t __attribute__((vector_size(32)));
using I16x4 = int16_t __attribute__((vector_size(8)));

struct Lanes4 {
    using I32 = I32x4;
    using I16 = I16x4;
    static constexpr int count = 4;
};

constexpr int32_t kC1 = 4017;
constexpr int32_t kS1 = 799;
constexpr int32_t kC3 = 3406;
constexpr int32_t kS3 = 2276;
constexpr int32_t kC6 = 1567;
constexpr int32_t kS6 = 3784;
constexpr int32_t kSqrt2 = 5793;
constexpr int32_t kSqrt1d2 = 2896;

[[gnu::always_inline]] inline void transpose4(I32x4& a, I32x4& b, I32x4& c, I32x4& d) {
    const I32x4 t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const I32x4 t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const I32x4 t2 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const I32x4 t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    c = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// m[r][h] holds row r, columns h × lanes onwards; t[c][g] gets column c, rows g × lanes onwards.
[[gnu::always_inline]] inline void transpose(I32x4 (&m)[8][2], I32x4 (&t)[8][2]) {
#pragma GCC unroll 8
    for (int g = 0; g < 2; ++g) {
#pragma GCC unroll 8
        for (int h = 0; h < 2; ++h) {
            I32x4 a = m[4 * g][h], b = m[4 * g + 1][h], c = m[4 * g + 2][h], d = m[4 * g + 3][h];
            transpose4(a, b, c, d);
            t[4 * h][g] = a;
            t[4 * h + 1][g] = b;
            t[4 * h + 2][g] = c;
            t[4 * h + 3][g] = d;
        }
    }
}

[[gnu::always_inline]] inline void transpose(I32x8 (&m)[8][1], I32x8 (&t)[8][1]) {
    I32x8 u[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; i += 2) {
        u[i] = __builtin_shufflevector(m[i][0], m[i + 1][0], 0, 8, 1, 9, 4, 12, 5, 13);
        u[i + 1] = __builtin_shufflevector(m[i][0], m[i + 1][0], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    I32x8 s[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; i += 4) {
#pragma GCC unroll 8
        for (int j = 0; j < 2; ++j) {
            s[i + 2 * j] =
                __builtin_shufflevector(u[i + j], u[i + j + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            s[i + 2 * j + 1] =
                __builtin_shufflevector(u[i + j], u[i + j + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        }
    }
#pragma GCC unroll 8
    for (int c = 0; c < 4; ++c) {
        t[c][0] = __builtin_shufflevector(s[c], s[c + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        t[c + 4][0] = __builtin_shufflevector(s[c], s[c + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// The first stage of one 8-point pass over eight transforms at once (or four), and whether
// each lane takes the DC value: what the rest of the pass needs of its inputs.
template <typename V>
struct PassTerms {
    V acZero;  // all bits set in a lane whose inputs 1 to 7 are 0
    V dc, a0Plus, a1, a2, a3, a4Plus, a7Plus, p3, p5;
};

// The rounding that each term of PassTerms takes after its products (see pass).
template <int kShift, int kDcShift, int32_t kBias>
struct PassRounding {
    static constexpr int32_t round = 1 << (kShift - 1);
    static constexpr int32_t dc = (1 << (kDcShift - 1)) + (kBias << kDcShift);
    static constexpr int32_t a0Plus = round + ((3 + 4 * kBias) << kShift);
    static constexpr int32_t plusOne = round + (1 << kShift);
};

// One 8-point pass over eight transforms at once (or four): input i of each is a lane of x[i].
// The arithmetic of the plain pass, with kBias added to every output. The + 1 of each halving
// is folded into the rounding of the terms it halves: a4 + 1 and a7 + 1 give e4..e7, and
// a0 + 3 gives e0 + 1 and e1 + 1, which give f0..f3; a0 + 4 kBias then gives f0..f3 + kBias.
template <int kShift, int32_t kOddScale, int kDcShift, int32_t kBias, typename V>
[[gnu::always_inline]] inline PassTerms<V> passTerms(const V (&x)[8]) {
    using R = PassRounding<kShift, kDcShift, kBias>;
    PassTerms<V> t;
    t.acZero = (x[1] | x[2] | x[3] | x[4] | x[5] | x[6] | x[7]) == 0;
    const V dcScaled = kSqrt2 * x[0];
    t.dc = (dcScaled + R::dc) >> kDcShift;
    t.a0Plus = (dcScaled + R::a0Plus) >> kShift;
    t.a1 = (kSqrt2 * x[4] + R::round) >> kShift;
    t.a2 = (kS6 * x[2] + kC6 * x[6] + R::round) >> kShift;
    t.a3 = (kC6 * x[2] - kS6 * x[6] + R::round) >> kShift;
    t.a4Plus = (kSqrt1d2 * (x[1] - x[7]) + R::plusOne) >> kShift;
    t.a7Plus = (kSqrt1d2 * (x[1] + x[7]) + R::plusOne) >> kShift;
    t.p3 = kOddScale * x[3];
    t.p5 = kOddScale * x[5];
    return t;
}

// The rest of the pass, into x. A lane whose inputs 1 to 7 are all 0 takes the plain pass's DC
// value: there the general form gives f0 = f1 = f2 = f3 on every output (each g is 0), so the
// difference to the DC value is added to the four f terms of those lanes only.
template <typename V>
[[gnu::always_inline]] inline void passRest(const PassTerms<V>& t, V (&x)[8]) {
    const V e0Plus = (t.a0Plus + t.a1) >> 1;
    const V e1Plus = (t.a0Plus - t.a1) >> 1;
    const V e4 = (t.a4Plus + t.p5) >> 1;
    const V e6 = (t.a4Plus - t.p5) >> 1;
    const V e7 = (t.a7Plus + t.p3) >> 1;
    const V e5 = (t.a7Plus - t.p3) >> 1;

    V f0 = (e0Plus + t.a2) >> 1;
    const V toDc = (t.dc - f0) & t.acZero;
    f0 += toDc;
    const V f3 = ((e0Plus - t.a2) >> 1) + toDc;
    const V f1 = ((e1Plus + t.a3) >> 1) + toDc;
    const V f2 = ((e1Plus - t.a3) >> 1) + toDc;

    const V g7 = (kS3 * e4 + kC3 * e7 + 2048) >> 12;
    const V g4 = (kC3 * e4 - kS3 * e7 + 2048) >> 12;
    const V g6 = (kS1 * e5 + kC1 * e6 + 2048) >> 12;
    const V g5 = (kC1 * e5 - kS1 * e6 + 2048) >> 12;

    x[0] = f0 + g7;
    x[7] = f0 - g7;
    x[1] = f1 + g6;
    x[6] = f1 - g6;
    x[2] = f2 + g5;
    x[5] = f2 - g5;
    x[3] = f3 + g4;
    x[4] = f3 - g4;
}

template <int kShift, int32_t kOddScale, int kDcShift, int32_t kBias = 0, typename V>
[[gnu::always_inline]] inline void pass(V (&x)[8]) {
    passRest(passTerms<kShift, kOddScale, kDcShift, kBias>(x), x);
}

// Dequantises the block into rows[r][g] (row r, columns g × lanes onwards); sets the lanes of
// `outside` where a coefficient lies beyond the kernels' range.
template <typename L>
[[gnu::always_inline]] inline void dequantise(const int16_t* table, const int16_t* coefficients,
                                              typename L::I32 (&rows)[8][8 / L::count],
                                              typename L::I32& outside) {
    using V = typename L::I32;
    using H = typename L::I16;
    constexpr int n = L::count;
    outside = V{};
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) {
#pragma GCC unroll 8
        for (int g = 0; g < 8 / n; ++g) {
            H c;
            H q;
            std::memcpy(&c, coefficients + r * 8 + g * n, sizeof c);
            std::memcpy(&q, table + r * 8 + g * n, sizeof q);
            // 16 x 16 bits: exact in 32.
            const V x = __builtin_convertvector(c, V) * __builtin_convertvector(q, V);
            outside |= (x > kJpegInverseSimdLimit) | (x < -kJpegInverseSimdLimit);
            rows[r][g] = x;
        }
    }
}

// One pass over each group of lanes, a lane per row or per column of the block. With kLowOnly
// the caller knows that inputs 4 to 7 are 0: as constants, their terms fold away.
template <int kShift, int32_t kOddScale, int kDcShift, int32_t kBias, bool kLowOnly, typename V,
          size_t kGroups>
[[gnu::always_inline]] inline void passEachGroup(V (&lanes)[8][kGroups]) {
#pragma GCC unroll 8
    for (size_t g = 0; g < kGroups; ++g) {
        V x[8];
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) x[i] = kLowOnly && i >= 4 ? V{} : lanes[i][g];
        pass<kShift, kOddScale, kDcShift, kBias>(x);
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) lanes[i][g] = x[i];
    }
}

// What the column pass adds to its outputs: the final samples are then (w + kJpegInverseBias) >> 4
// for 128 + ((w + 8) >> 4), clamped to 0..255.
constexpr int32_t kJpegInverseBias = 128 * 16 + 8;

// Rows first (a lane per row), then columns (a lane per column, outputs w + kJpegInverseBias);
// the rows are left in place.
template <typename L>
[[gnu::always_inline]] inline void transform(typename L::I32 (&rows)[8][8 / L::count]) {
    typename L::I32 columns[8][8 / L::count];
    transpose(rows, columns);
    passEachGroup<8, 16, 10, 0, false>(columns);
    transpose(columns, rows);
    passEachGroup<12, 1, 14, kJpegInverseBias, false>(rows);
}

}  // namespace

}  // namespace codec
