#include "formats/jpeg/jpeg_encoder_dct.h"

#include "formats/jpeg/jpeg_encoder_dct_lanes.h"
#include "formats/jpeg/jpeg_encoder_step_lanes.h"
#include "formats/jpeg/jpeg_encoder_tables.h"

// The 32-byte vectors below never cross a non-inlined call, so their ABI does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace codec {

namespace {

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

[[gnu::always_inline]] inline Double4 load4(const float* p) {
    Float4 f;
    __builtin_memcpy(&f, p, sizeof f);
    return __builtin_convertvector(f, Double4);
}

[[gnu::always_inline]] inline void store4(float* p, Double4 v) {
    const Float4 f = __builtin_convertvector(v, Float4);
    __builtin_memcpy(p, &f, sizeof f);
}

// Eight transforms at once over a block laid out as lines of 8: lane j of input i is
// block[i * 8 + j], for j in two groups of four.
[[gnu::always_inline]] inline void dct8Lines(float* block) {
    for (int half = 0; half < 8; half += 4) {
        Double4 d[8];
        for (int i = 0; i < 8; ++i) d[i] = load4(block + i * 8 + half);
        dct8(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
        for (int i = 0; i < 8; ++i) store4(block + i * 8 + half, d[i]);
    }
}

[[gnu::always_inline]] inline void forwardDctKernel(const int8_t* samples, size_t stride,
                                                    float* zigzagCoefficients) {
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

// value + 0.5 when positive, else value - 0.5, then truncation toward zero. Adding 0.5 with the
// value's sign gives the same integers (a zero becomes +-0.5, which truncates to 0), which the
// wide kernel uses.
[[gnu::always_inline]] inline uint64_t quantizeKernel(const float* zigzagCoefficients,
                                                      const float* zigzagDivisors,
                                                      int32_t* zigzag) {
    uint64_t nonZero = 0;
    for (int k = 0; k < 64; ++k) {
        const double v = static_cast<double>(zigzagCoefficients[k]) * zigzagDivisors[k];
        zigzag[k] = roundHalfAway(v);
        nonZero |= static_cast<uint64_t>(zigzag[k] != 0) << k;
    }
    return nonZero & ~uint64_t{1};
}

void forwardDctPlain(const int8_t* samples, size_t stride, float* zigzagCoefficients) {
    forwardDctKernel(samples, stride, zigzagCoefficients);
}

uint64_t quantizePlain(const float* coefficients, const float* divisors, int32_t* zigzag) {
    return quantizeKernel(coefficients, divisors, zigzag);
}

uint64_t transformQuantizePlain(const int8_t* samples, size_t stride, const double* naturalDivisors,
                                int32_t* zigzag) {
    alignas(32) float coefficients[64], divisors[64];
    forwardDctKernel(samples, stride, coefficients);
    // Narrowing back is exact: they are widened floats.
    for (int k = 0; k < 64; ++k) {
        divisors[k] = static_cast<float>(naturalDivisors[kZigzagToNatural[k]]);
    }
    return quantizeKernel(coefficients, divisors, zigzag);
}

uint64_t transformQuantize16Plain(const int8_t* samples, size_t stride,
                                  const double* naturalDivisors, int16_t* zigzag) {
    alignas(32) int32_t values[64];
    const uint64_t nonZero = transformQuantizePlain(samples, stride, naturalDivisors, values);
    for (int k = 0; k < 64; ++k) zigzag[k] = static_cast<int16_t>(values[k]);
    return nonZero;
}

bool transformToStepsPlain(const int8_t* samples, size_t stride, int16_t* steps,
                           uint32_t firstIndex, std::vector<JpegStepEscape>& escapes) {
    alignas(32) float coefficients[64];
    forwardDctKernel(samples, stride, coefficients);
    return toJpegStepsPlain(coefficients, steps, firstIndex, escapes);
}

}  // namespace

const KernelSets<JpegDctKernels>& jpegDctKernelSets() {
    static const KernelSets<JpegDctKernels> sets = {
        {"plain",
         CpuLevel::plain,
         {forwardDctPlain, quantizePlain, transformQuantizePlain, transformToStepsPlain,
          transformQuantize16Plain}},
#if defined(__x86_64__)
        {"avx2",
         CpuLevel::avx2,
         {forwardDctAvx2, quantizeBlockAvx2, transformQuantizeAvx2, transformToStepsAvx2,
          transformQuantize16Avx2}},
        {"avx512",
         CpuLevel::avx512Compress,
         {forwardDctAvx2, quantizeBlockAvx2, transformQuantizeAvx512, transformToStepsAvx512,
          transformQuantize16Avx2}},
#endif
    };
    return sets;
}

namespace {

const JpegDctKernels kJpegDctKernels = jpegDctKernelSets().best();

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
    kJpegDctKernels.dct(samples, stride, zigzagCoefficients);
}

uint64_t quantizeBlock(const float zigzagCoefficients[64], const float zigzagDivisors[64],
                       int32_t zigzag[64]) {
    return kJpegDctKernels.quantize(zigzagCoefficients, zigzagDivisors, zigzag);
}

uint64_t transformQuantizeBlock(const int8_t* samples, size_t stride,
                                const double naturalDivisors[64], int32_t zigzag[64]) {
    return kJpegDctKernels.transformQuantize(samples, stride, naturalDivisors, zigzag);
}

uint64_t transformQuantizeBlock16(const int8_t* samples, size_t stride,
                                  const double naturalDivisors[64], int16_t zigzag[64]) {
    return kJpegDctKernels.transformQuantize16(samples, stride, naturalDivisors, zigzag);
}

std::array<double, 64> widenJpegDivisors(const std::array<float, 64>& divisors) {
    std::array<double, 64> wide{};
    for (int n = 0; n < 64; ++n) wide[n] = divisors[n];
    return wide;
}

bool transformToJpegSteps(const int8_t* samples, size_t stride, int16_t steps[64],
                          uint32_t firstIndex, std::vector<JpegStepEscape>& escapes) {
    return kJpegDctKernels.transformSteps(samples, stride, steps, firstIndex, escapes);
}

}  // namespace codec
