/*
 * Turns blocks of quantised coefficients into 8-bit samples with an integer inverse DCT, through a
 * kernel chosen once at start-up. The plain and SSE2 kernels walk the blocks from left to right
 * and first try the DC-only shortcut; other blocks go through the vector lanes or the two general
 * passes, which also take what the lanes refuse. Every path has to round alike, so a changed
 * shift, constant or shortcut must be matched in the vector code. The scratch array is overwritten
 * for each general block, so concurrent calls need one each.
 */
#include "formats/jpeg/jpeg_quantize_io.h"

#include <cstddef>
#include <cstring>

namespace codec {

namespace {

// 12-bit fixed-point constants: cos and sin of pi/16, 3pi/16 and 6pi/16, sqrt(2), sqrt(2)/2.
constexpr int64_t kC1 = 4017;
constexpr int64_t kS1 = 799;
constexpr int64_t kC3 = 3406;
constexpr int64_t kS3 = 2276;
constexpr int64_t kC6 = 1567;
constexpr int64_t kS6 = 3784;
constexpr int64_t kSqrt2 = 5793;
constexpr int64_t kSqrt1d2 = 2896;

// Mean of a and b, with ties rounded up: half(3, 4) is 4 and half(-3, -4) is -3. Passing -b gives
// half the difference.
inline int64_t half(int64_t a, int64_t b) {
    return (a + b + 1) >> 1;
}

// One 8-point pass over x[0], x[step], ..., x[7 * step], in place. The row pass scales its first
// stage by 2^8 and the odd inputs 3 and 5 by 16; the column pass scales by 2^12. With kLowOnly
// the caller knows that inputs 4 to 7 are 0: the same arithmetic, with the zero terms folded
// away by the compiler.
template <int kShift, int64_t kOddScale, int kDcShift, bool kLowOnly = false>
inline void pass(int32_t* x, int step) {
    // All inputs are read into 64-bit locals before the first store, since the outputs overwrite
    // the same eight places.
    const int64_t x0 = x[0];
    const int64_t x1 = x[step];
    const int64_t x2 = x[2 * step];
    const int64_t x3 = x[3 * step];
    const int64_t x4 = kLowOnly ? 0 : x[4 * step];
    const int64_t x5 = kLowOnly ? 0 : x[5 * step];
    const int64_t x6 = kLowOnly ? 0 : x[6 * step];
    const int64_t x7 = kLowOnly ? 0 : x[7 * step];
    // This shortcut is part of the defined result, not just a saving, because it rounds once
    // instead of three times. In the row pass x0 = 2 gives (11586 + 512) >> 10 = 11 here, while
    // the stages below would give 45, 23 and then 12. kDcShift is kShift + 2 to cover the two
    // halvings it skips.
    if ((x1 | x2 | x3 | x4 | x5 | x6 | x7) == 0) {
        const auto v =
            static_cast<int32_t>((kSqrt2 * x0 + (int64_t{1} << (kDcShift - 1))) >> kDcShift);
        for (int i = 0; i < 8; ++i) x[i * step] = v;
        return;
    }
    constexpr int64_t round = int64_t{1} << (kShift - 1);
    const int64_t a0 = (kSqrt2 * x0 + round) >> kShift;
    const int64_t a1 = (kSqrt2 * x4 + round) >> kShift;
    const int64_t a2 = (kS6 * x2 + kC6 * x6 + round) >> kShift;
    const int64_t a3 = (kC6 * x2 - kS6 * x6 + round) >> kShift;
    const int64_t a4 = (kSqrt1d2 * x1 - kSqrt1d2 * x7 + round) >> kShift;
    const int64_t a7 = (kSqrt1d2 * x1 + kSqrt1d2 * x7 + round) >> kShift;
    // Inputs 3 and 5 get no cosine factor, so they are scaled to match a4 and a7: 2^12 / 2^8 = 16
    // in the row pass, 1 in the column pass.
    const int64_t p3 = kOddScale * x3;
    const int64_t p5 = kOddScale * x5;

    const int64_t e0 = half(a0, a1);
    const int64_t e1 = half(a0, -a1);
    const int64_t e4 = half(a4, p5);
    const int64_t e6 = half(a4, -p5);
    const int64_t e7 = half(a7, p3);
    const int64_t e5 = half(a7, -p3);

    const int64_t f0 = half(e0, a2);
    const int64_t f3 = half(e0, -a2);
    const int64_t f1 = half(e1, a3);
    const int64_t f2 = half(e1, -a3);

    // Two rotations finish the odd half; 2048 is half of 2^12, so each product sum is rounded
    // before the constants' scale is removed.
    const int64_t g7 = (kS3 * e4 + kC3 * e7 + 2048) >> 12;
    const int64_t g4 = (kC3 * e4 - kS3 * e7 + 2048) >> 12;
    const int64_t g6 = (kS1 * e5 + kC1 * e6 + 2048) >> 12;
    const int64_t g5 = (kC1 * e5 - kS1 * e6 + 2048) >> 12;

    // Outputs i and 7 - i share their even part and differ only in the sign of the odd part.
    x[0] = static_cast<int32_t>(f0 + g7);
    x[7 * step] = static_cast<int32_t>(f0 - g7);
    x[step] = static_cast<int32_t>(f1 + g6);
    x[6 * step] = static_cast<int32_t>(f1 - g6);
    x[2 * step] = static_cast<int32_t>(f2 + g5);
    x[5 * step] = static_cast<int32_t>(f2 - g5);
    x[3 * step] = static_cast<int32_t>(f3 + g4);
    x[4 * step] = static_cast<int32_t>(f3 - g4);
}

// The column pass leaves four fraction bits: w = 100 rounds to 6 and gives 134, and w = -2100
// gives -131 + 128 = -3, clamped to 0.
inline uint8_t clampSample(int32_t w) {
    const int64_t v = 128 + ((int64_t{w} + 8) >> 4);
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A block with only its DC term gives one value everywhere: the row pass leaves
// (5793 x0 + 512) >> 10 across row 0 and zeros below, and every column then gives
// (5793 v + 8192) >> 14. Same arithmetic, without the passes. False for any other block.
inline bool inverseDcOnly(const int16_t* table, const int16_t* coefficients, uint8_t* out,
                          int64_t outStride) {
    // Coefficients 4 to 63 four at a time.
    uint64_t ac = static_cast<uint16_t>(coefficients[1] | coefficients[2] | coefficients[3]);
#pragma GCC unroll 15
    for (int i = 4; i < 64; i += 4) {
        uint64_t four;
        std::memcpy(&four, coefficients + i, sizeof four);
        ac |= four;
    }
    // Tested on the raw coefficients, before any multiplication by the table.
    if (ac != 0) return false;
    jpegInverseDcOnly(table, coefficients, out, outStride);
    return true;
}

void quantizeAndInversePlain(const int16_t* table, const int16_t* coefficients, int count,
                             uint8_t* out, int64_t outStride, int32_t* work) {
    for (int c = 0; c < count; ++c) {
        const int16_t* block = coefficients + ptrdiff_t{64} * c;
        uint8_t* samples = out + ptrdiff_t{8} * c;
        if (!inverseDcOnly(table, block, samples, outStride)) {
            jpegInverseGeneral(table, block, samples, outStride, work);
        }
    }
}

#if defined(__SSE2__)
void quantizeAndInverseSse2Kernel(const int16_t* table, const int16_t* coefficients, int count,
                                  uint8_t* out, int64_t outStride, int32_t* work) {
    for (int c = 0; c < count; ++c) {
        const int16_t* block = coefficients + ptrdiff_t{64} * c;
        uint8_t* samples = out + ptrdiff_t{8} * c;
        // The order matters: flat blocks never reach the lanes, and a refused block has had
        // nothing written, so the general transform starts from the untouched coefficients.
        if (!inverseDcOnly(table, block, samples, outStride) &&
            !quantizeAndInverseSse2(table, block, samples, outStride)) {
            jpegInverseGeneral(table, block, samples, outStride, work);
        }
    }
}
#endif

}  // namespace

void jpegInverseGeneral(const int16_t* table, const int16_t* coefficients, uint8_t* out,
                        int64_t outStride, int32_t* work) {
    for (int i = 0; i < 64; ++i) {
        // A product of two 16-bit values is at most 2^30 in magnitude, so the narrowing loses
        // nothing.
        work[i] = static_cast<int32_t>(int64_t{coefficients[i]} * table[i]);
    }
    for (int row = 0; row < 8; ++row) {
        int32_t* r = work + row * 8;
        if ((r[4] | r[5] | r[6] | r[7]) == 0) {
            pass<8, 16, 10, true>(r, 1);
        } else {
            pass<8, 16, 10>(r, 1);
        }
    }
    // Rows 4 to 7 are often all 0 after the row pass (no coefficient in the lower half).
    int32_t lower = 0;
    // A row of zeros stays zero through the row pass, as (0 + 512) >> 10 is 0.
    for (int i = 32; i < 64; ++i) lower |= work[i];
    if (lower == 0) {
        for (int col = 0; col < 8; ++col) pass<12, 1, 14, true>(work + col, 8);
    } else {
        for (int col = 0; col < 8; ++col) pass<12, 1, 14>(work + col, 8);
    }
    for (int y = 0; y < 8; ++y) {
        uint8_t* line = out + y * outStride;
        for (int x = 0; x < 8; ++x) line[x] = clampSample(work[y * 8 + x]);
    }
}

// Reads only coefficient 0, so the caller must have checked the others. With coefficient 10 and
// table entry 16, x0 is 160, row 905 and v 320, and every sample is 128 + 20 = 148.
void jpegInverseDcOnly(const int16_t* table, const int16_t* coefficients, uint8_t* out,
                       int64_t outStride) {
    const int64_t x0 = int64_t{coefficients[0]} * table[0];
    const auto row = static_cast<int32_t>((kSqrt2 * static_cast<int32_t>(x0) + 512) >> 10);
    const auto v = static_cast<int32_t>((kSqrt2 * row + 8192) >> 14);
    const uint8_t sample = clampSample(v);
    for (int y = 0; y < 8; ++y) {
        uint8_t* line = out + y * outStride;
        for (int x = 0; x < 8; ++x) line[x] = sample;
    }
}

// A function-local static is built on first use, so the sets are ready even when another
// initialiser asks for them early.
const KernelSets<JpegInverseKernels>& jpegInverseKernelSets() {
    static const KernelSets<JpegInverseKernels> sets = {
        {"plain", CpuLevel::plain, {quantizeAndInversePlain}},
#if defined(__SSE2__)
        {"sse2", CpuLevel::sse2, {quantizeAndInverseSse2Kernel}},
#endif
#if defined(__x86_64__) || defined(__i386__)
        {"avx2", CpuLevel::avx2, {quantizeAndInverseRowAvx2}},
#endif
#if defined(__x86_64__)
        {"avx512", CpuLevel::avx512Compress, {quantizeAndInverseRowAvx512}},
#endif
    };
    return sets;
}

namespace {

const JpegInverseKernels kInverse = jpegInverseKernelSets().best();

}  // namespace

// A single block is a row of one, so it takes the same kernel as whole rows.
void quantizeAndInverse(const int16_t* table, const int16_t* coefficients, uint8_t* out,
                        int64_t outStride, int32_t* work) {
    kInverse.inverse(table, coefficients, 1, out, outStride, work);
}

void quantizeAndInverseRow(const int16_t* table, const int16_t* coefficients, int count,
                           uint8_t* out, int64_t outStride, int32_t* work) {
    kInverse.inverse(table, coefficients, count, out, outStride, work);
}

}  // namespace codec
