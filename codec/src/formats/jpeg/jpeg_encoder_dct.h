#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/jpeg/jpeg_encoder_steps.h"
#include "util/kernel_set.h"

namespace codec {

// Forward DCT and quantisation of the JPEG encoder. The transform is the scaled floating-point
// DCT of Arai, Agui and Nakajima: every value is read from single precision, computed in double
// precision and stored back in single precision, rows first, then columns. The divisors fold the
// transform's scaling into the quantisation.
//
// The reference functions follow that description one value at a time; the block functions are
// the ones the encoder uses (vectorised over four rows or columns at once) and give the same
// single-precision results bit for bit, which the tests check.

// In place on 64 samples in natural (row-major) order.
void forwardDctReference(float block[64]);
// zigzag[k] = round half away from zero of coefficient x divisor at natural position
// kZigzagToNatural[k], the product taken in double precision.
void quantizeReference(const float block[64], const float divisors[64], int32_t zigzag[64]);

// The transform of an 8 x 8 block of level-shifted samples read with a row stride, giving the
// coefficients in zigzag order.
void forwardDctBlock(const int8_t* samples, size_t stride, float zigzagCoefficients[64]);
// Quantisation of zigzag-ordered coefficients with divisors in zigzag order. Returns the AC
// coefficients that are not 0: bit k for zigzag position k (1..63).
uint64_t quantizeBlock(const float zigzagCoefficients[64], const float zigzagDivisors[64],
                       int32_t zigzag[64]);

// The transform of a block and its quantisation in one pass, with divisors in natural order:
// the result of quantizeBlock(forwardDctBlock(...)) without the coefficients stored between.
// The divisors are the float divisors widened to double (which is exact), as the products take
// them.
uint64_t transformQuantizeBlock(const int8_t* samples, size_t stride,
                                const double naturalDivisors[64], int32_t zigzag[64]);
// transformQuantizeBlock with the values narrowed to 16 bits, which hold every quantised value
// (at most 11 bits of magnitude).
uint64_t transformQuantizeBlock16(const int8_t* samples, size_t stride,
                                  const double naturalDivisors[64], int16_t zigzag[64]);
// Float divisors widened for transformQuantizeBlock.
std::array<double, 64> widenJpegDivisors(const std::array<float, 64>& divisors);

// The transform of a block straight to its steps: the steps and escapes of
// toJpegSteps(forwardDctBlock(...)) without the coefficients stored between.
bool transformToJpegSteps(const int8_t* samples, size_t stride, int16_t steps[64],
                          uint32_t firstIndex, std::vector<JpegStepEscape>& escapes);

// The kernels behind the block functions, one set for each instruction level: the plain one and,
// where the processor has them, wider ones; the block functions use the widest.
using JpegDctKernel = void (*)(const int8_t* samples, size_t stride, float* zigzagCoefficients);
using JpegQuantizeKernel = uint64_t (*)(const float* zigzagCoefficients,
                                        const float* zigzagDivisors, int32_t* zigzag);
using JpegTransformQuantizeKernel = uint64_t (*)(const int8_t* samples, size_t stride,
                                                 const double* naturalDivisors, int32_t* zigzag);
using JpegTransformQuantize16Kernel = uint64_t (*)(const int8_t* samples, size_t stride,
                                                   const double* naturalDivisors, int16_t* zigzag);
using JpegTransformStepsKernel = bool (*)(const int8_t* samples, size_t stride, int16_t* steps,
                                          uint32_t firstIndex,
                                          std::vector<JpegStepEscape>& escapes);
struct JpegDctKernels {
    JpegDctKernel dct;
    JpegQuantizeKernel quantize;
    JpegTransformQuantizeKernel transformQuantize;
    JpegTransformStepsKernel transformSteps;
    JpegTransformQuantize16Kernel transformQuantize16;
};
const KernelSets<JpegDctKernels>& jpegDctKernelSets();

// The AVX2 forms (jpeg_encoder_dct_avx2.cpp): eight rows or columns at a time in double lanes.
void forwardDctAvx2(const int8_t* samples, size_t stride, float* zigzagCoefficients);
uint64_t quantizeBlockAvx2(const float* zigzagCoefficients, const float* zigzagDivisors,
                           int32_t* zigzag);
uint64_t transformQuantizeAvx2(const int8_t* samples, size_t stride, const double* naturalDivisors,
                               int32_t* zigzag);
bool transformToStepsAvx2(const int8_t* samples, size_t stride, int16_t* steps, uint32_t firstIndex,
                          std::vector<JpegStepEscape>& escapes);
uint64_t transformQuantize16Avx2(const int8_t* samples, size_t stride,
                                 const double* naturalDivisors, int16_t* zigzag);
// The AVX-512 forms (jpeg_encoder_dct_avx512.cpp): the row pass of the AVX2 forms, the column
// pass on eight columns at once and the zigzag order by permutes.
uint64_t transformQuantizeAvx512(const int8_t* samples, size_t stride,
                                 const double* naturalDivisors, int32_t* zigzag);
bool transformToStepsAvx512(const int8_t* samples, size_t stride, int16_t* steps,
                            uint32_t firstIndex, std::vector<JpegStepEscape>& escapes);

}  // namespace codec
