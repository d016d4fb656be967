/*
 * Huffman-codes blocks of three components whose coefficients are already computed, given either
 * as steps still to be quantised or as quantised values. Both forms find which coefficients are
 * not zero first, then code Y, Cb and Cr in turn through a cursor on the bit buffer, with the
 * predictors passed on from block to block. Kernel sets offer each form for several instruction
 * levels, and JpegStepCoding carries the tables they share.
 */
#include "formats/jpeg/jpeg_encoder_step_blocks.h"

#include <algorithm>

#include "formats/jpeg/jpeg_encoder_packed_block.h"
#include "formats/jpeg/jpeg_encoder_step_blocks_lanes.h"

namespace codec {

JpegStepCoding::JpegStepCoding(const JpegStepTable* stepTable,
                               const std::array<const HuffmanTable*, 3>& dcTables,
                               const std::array<const HuffmanTable*, 3>& acTables)
    : steps(stepTable) {
    for (size_t c = 0; c < 3; ++c) {
        dc[c] = dcTables[c];
        ac[c] = acTables[c];
        // AC tables fill slots 0 to 2 and DC tables slots 3 to 5: for Cb, AC symbol 0x23 is at 256
        // + 35 = 291 and DC size 4 at 1,024 + 4 = 1,028.
        std::copy(ac[c]->valued.begin(), ac[c]->valued.end(), entries.begin() + 256 * c);
        std::copy(dc[c]->valued.begin(), dc[c]->valued.end(), entries.begin() + 256 * (c + 3));
    }
}

namespace {

// The plain coder goes a group of blocks at a time: first the non-zero masks of the group's
// components (a quick pass over its steps, which also brings them into the cache), then the
// codes.
constexpr size_t kGroupBlocks = 32;

void encodeJpegStepBlocksPlain(JpegPackedBits& bits, const int16_t* steps, size_t count,
                               const JpegStepCoding& coding, int32_t* predictors) {
    // Needs a step table, so a coding made by jpegStripCoding, whose `steps` is null, cannot be
    // used here.
    const JpegStepTable& t = *coding.steps;
    const StepClasses classes(t);
    // Cb and Cr share the chrominance limits.
    const int16_t* const limits[3] = {t.limits[0].data(), t.limits[1].data(), t.limits[1].data()};
    JpegPackedBits::Cursor cursor(bits);
    uint64_t masks[3 * kGroupBlocks];
    for (size_t first = 0; first < count; first += kGroupBlocks) {
        const size_t n = std::min(kGroupBlocks, count - first);
        const int16_t* group = steps + 192 * first;
        jpegStepsNonZeroBlocks(group, n, limits, masks);
        for (size_t block = 0; block < n; ++block) {
            encodeTriple(cursor, group + 192 * block, masks + 3 * block, classes, coding,
                         predictors);
        }
    }
    cursor.close();
}

}  // namespace

const KernelSets<JpegStepBlocksKernels>& jpegStepBlocksKernelSets() {
    static const KernelSets<JpegStepBlocksKernels> sets = {
        {"plain", CpuLevel::plain, {encodeJpegStepBlocksPlain}},
#if defined(__x86_64__)
        {"avx2", CpuLevel::avx2BitManipulation, {encodeJpegStepBlocksAvx2}},
        {"avx512", CpuLevel::avx512Compress, {encodeJpegStepBlocksAvx512}},
#endif
    };
    return sets;
}

namespace {

void encodeJpegValueBlocksPlain(JpegPackedBits& bits, const int32_t* values, size_t count,
                                const JpegStepCoding& coding, int32_t* predictors) {
    JpegPackedBits::Cursor cursor(bits);
    for (size_t b = 0; b < 3 * count; ++b) {
        const int32_t* v = values + 64 * b;
        uint64_t nonZero = 0;
        // Bit k stands for zigzag position k: values at 1 and 3 give 0b1010. Position 0 is left
        // out because the DC difference is coded even when it is zero.
        for (int k = 1; k < 64; ++k) nonZero |= static_cast<uint64_t>(v[k] != 0) << k;
        // `count` is in blocks of three components, so b = 4 is the Cb of the second block.
        const size_t c = b % 3;
        encodeJpegValueBlock(cursor, v, nonZero, predictors[c], *coding.dc[c], *coding.ac[c]);
    }
    cursor.close();
}

}  // namespace

const KernelSets<JpegValueBlocksKernels>& jpegValueBlocksKernelSets() {
    // There is no AVX2 form, so processors below the AVX-512 level get the plain one from this
    // table.
    static const KernelSets<JpegValueBlocksKernels> sets = {
        {"plain", CpuLevel::plain, {encodeJpegValueBlocksPlain}},
#if defined(__x86_64__)
        {"avx512", CpuLevel::avx512Compress, {encodeJpegValueBlocksAvx512}},
#endif
    };
    return sets;
}

namespace {

// Picked once at start-up, so a call costs just one indirect jump.
const JpegStepBlocksKernels kJpegStepBlocksKernels = jpegStepBlocksKernelSets().best();

}  // namespace

void encodeJpegStepBlocks(JpegPackedBits& bits, const int16_t* steps, size_t count,
                          const JpegStepCoding& coding, int32_t predictors[3]) {
    kJpegStepBlocksKernels.encode(bits, steps, count, coding, predictors);
}

}  // namespace codec
