#include "formats/jpeg/jpeg_encoder_dct.h"

#include "formats/jpeg/jpeg_encoder_tables.h"

// The 32-byte vectors below never cross a non-inlined call, so their ABI does not matter.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace codec {

namespace {

// One 8-point transform, in place; T is double or a vector of doubles (the same operations on
// every lane, so each lane gives exactly the scalar result).
template <typename T>
inline void dct8(T& d0, T& d1, T& d2, T& d3, T& d4, T& d5, T& d6, T& d7) {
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

// In place on eight single-precision values at `stride` apart.
inline void dct8Floats(float* v, int stride) {
    double d[8];
    for (int i = 0; i < 8; ++i) d[i] = v[i * stride];
    dct8(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
    for (int i = 0; i < 8; ++i) v[i * stride] = static_cast<float>(d[i]);
}

inline int32_t roundHalfAway(double value) {
    return static_cast<int32_t>(value > 0 ? value + 0.5 : value - 0.5);
}

typedef double Double4 __attribute__((vector_size(32)));
typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));
typedef int64_t Long4 __attribute__((vector_size(32)));

inline Double4 load4(const float* p) {
    Float4 f;
    __builtin_memcpy(&f, p, sizeof f);
    return __builtin_convertvector(f, Double4);
}

inline void store4(float* p, Double4 v) {
    const Float4 f = __builtin_convertvector(v, Float4);
    __builtin_memcpy(p, &f, sizeof f);
}

// Eight transforms at once over a block laid out as lines of 8: lane j of input i is
// block[i * 8 + j], for j in two groups of four.
inline void dct8Lines(float* block) {
    for (int half = 0; half < 8; half += 4) {
        Double4 d[8];
        for (int i = 0; i < 8; ++i) d[i] = load4(block + i * 8 + half);
        dct8(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
        for (int i = 0; i < 8; ++i) store4(block + i * 8 + half, d[i]);
    }
}

}  // namespace

void forwardDctReference(float block[64]) {
    for (int r = 0; r < 8; ++r) dct8Floats(block + r * 8, 1);
    for (int c = 0; c < 8; ++c) dct8Floats(block + c, 8);
}

void quantizeReference(const float block[64], const float divisors[64], int32_t zigzag[64]) {
    int32_t quantized[64];
    for (int n = 0; n < 64; ++n) {
        quantized[n] = roundHalfAway(static_cast<double>(block[n]) * divisors[n]);
    }
    for (int n = 0; n < 64; ++n) zigzag[kNaturalToZigzag[n]] = quantized[n];
}

void forwardDctBlock(const int8_t* samples, size_t stride, float zigzagCoefficients[64]) {
    // Transposed load: the row transforms then run with the rows as lanes.
    alignas(32) float t[64];
    for (int r = 0; r < 8; ++r) {
        const int8_t* row = samples + r * stride;
        for (int c = 0; c < 8; ++c) t[c * 8 + r] = row[c];
    }
    dct8Lines(t);
    alignas(32) float u[64];
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) u[r * 8 + c] = t[c * 8 + r];
    }
    dct8Lines(u);
    for (int k = 0; k < 64; ++k) zigzagCoefficients[k] = u[kZigzagToNatural[k]];
}

void quantizeBlock(const float zigzagCoefficients[64], const float zigzagDivisors[64],
                   int32_t zigzag[64]) {
    const Double4 half = {0.5, 0.5, 0.5, 0.5};
    const Double4 zero = {0, 0, 0, 0};
    for (int k = 0; k < 64; k += 4) {
        const Double4 v = load4(zigzagCoefficients + k) * load4(zigzagDivisors + k);
        // value + 0.5 when positive, else value - 0.5; then truncation toward zero.
        const Long4 positive = v > zero;
        const Long4 up = reinterpret_cast<Long4>(v + half);
        const Long4 down = reinterpret_cast<Long4>(v - half);
        const Double4 adjusted = reinterpret_cast<Double4>((up & positive) | (down & ~positive));
        const Int4 q = __builtin_convertvector(adjusted, Int4);
        __builtin_memcpy(zigzag + k, &q, sizeof q);
    }
}

}  // namespace codec
