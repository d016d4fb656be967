#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/jpeg/jpeg_encoder_packed_bits.h"
#include "formats/jpeg/jpeg_encoder_steps.h"
#include "formats/jpeg/jpeg_encoder_tables.h"
#include "util/kernel_set.h"

namespace codec {

// What coding blocks from their steps needs of one quality: the step table and the Huffman
// tables of the three components (Y, Cb, Cr), and the tables' entries laid out for the AVX-512
// coder, which looks its codes up by one index.
struct JpegStepCoding {
    JpegStepCoding(const JpegStepTable* stepTable,
                   const std::array<const HuffmanTable*, 3>& dcTables,
                   const std::array<const HuffmanTable*, 3>& acTables);

    const JpegStepTable* steps;
    const HuffmanTable* dc[3];
    const HuffmanTable* ac[3];
    // HuffmanTable::valued of the AC tables of the three components, then of their DC tables.
    alignas(64) std::array<uint32_t, 6 * 256> entries;
};

// Entropy-codes `count` consecutive blocks from their steps (192 a block: Y, Cb and Cr, each in
// zigzag order), none of them with an escaped coefficient, into `bits`, which has room for them
// reserved (kJpegMaxBlockBytes a component). Gives the bits of encodeJpegValueBlock on the blocks'
// quantised values; the DC predictors are updated.
void encodeJpegStepBlocks(JpegPackedBits& bits, const int16_t* steps, size_t count,
                          const JpegStepCoding& coding, int32_t predictors[3]);

// The coders behind it, one set for each instruction level: the plain one and, where the
// processor has them, wider ones; encodeJpegStepBlocks uses the widest.
using JpegStepBlocksKernel = void (*)(JpegPackedBits&, const int16_t*, size_t,
                                      const JpegStepCoding&, int32_t*);
struct JpegStepBlocksKernels {
    JpegStepBlocksKernel encode;
};
const KernelSets<JpegStepBlocksKernels>& jpegStepBlocksKernelSets();

// With AVX2 and its bit-manipulation instructions (jpeg_encoder_step_blocks_avx2.cpp).
void encodeJpegStepBlocksAvx2(JpegPackedBits& bits, const int16_t* steps, size_t count,
                              const JpegStepCoding& coding, int32_t predictors[3]);

// In two passes over a group of blocks, for processors with AVX-512 (F, BW, CD, VL and VBMI2) and
// the bit-manipulation instructions (jpeg_encoder_step_blocks_avx512.cpp):
// - the first finds every code of the group with vector instructions, a component at a time
//   without a branch on its values: the quantised values, their non-zero positions compressed
//   into a list, the runs of zeros between them, their sizes and value bits and their Huffman
//   codes; each code goes into an event (code and value bits, their length, the runs of 16
//   zeros before it);
// - the second adds the events' bits in order, two between flushes, in a loop whose length is
//   the group's number of codes rather than one loop per component.
void encodeJpegStepBlocksAvx512(JpegPackedBits& bits, const int16_t* steps, size_t count,
                                const JpegStepCoding& coding, int32_t predictors[3]);

// The same coder for blocks of quantised values instead of steps: `count` blocks of three
// components, 192 values a block (Y, Cb and Cr, each in zigzag order as quantizeBlock gives them,
// all within 16 bits), coded as encodeJpegValueBlock codes them; coding.steps is not used and
// may be null. The plain form and, with AVX-512 (as encodeJpegStepBlocksAvx512), the wide one.
using JpegValueBlocksKernel = void (*)(JpegPackedBits&, const int32_t*, size_t,
                                       const JpegStepCoding&, int32_t*);
struct JpegValueBlocksKernels {
    JpegValueBlocksKernel encode;
};
const KernelSets<JpegValueBlocksKernels>& jpegValueBlocksKernelSets();
void encodeJpegValueBlocksAvx512(JpegPackedBits& bits, const int32_t* values, size_t count,
                                 const JpegStepCoding& coding, int32_t predictors[3]);

}  // namespace codec
