#pragma once

// The 8-point transform that the plain and the AVX2 forms of the forward DCT share
// (jpeg_encoder_dct.cpp, jpeg_encoder_dct_avx2.cpp).

namespace codec {

namespace {

// One 8-point transform, in place; T is double or a vector of doubles (the same operations on
// every lane, so each lane gives exactly the scalar result).
template <typename T>
[[gnu::always_inline]] inline void dct8(T& d0, T& d1, T& d2, T& d3, T& d4, T& d5, T& d6, T& d7) {
    const T t0 = d0 + d7, t7 = d0 - d7, t1 = d1 + d6, t6 = d1 - d6;
    const T t2 = d2 + d5, t5 = d2 - d5, t3 = d3 + d4, t4 = d3 - d4;

    const T t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
    d0 = t10 + t11;
    d4 = t10 - t11;
    const T z1 = (t12 + t13) * 0.707106781;
    d2 = t13 + z1;
    d6 = t13 - z1;

    const T p = t4 + t5, q = t5 + t6, r = t6 + t7;
    const T z5 = (p - r) * 0.382683433;
    const T z2 = 0.5411961 * p + z5;
    const T z4 = 1.306562965 * r + z5;
    const T z3 = q * 0.707106781;
    const T z11 = t7 + z3, z13 = t7 - z3;
    d5 = z13 + z2;
    d3 = z13 - z2;
    d1 = z11 + z4;
    d7 = z11 - z4;
}

}  // namespace

}  // namespace codec
