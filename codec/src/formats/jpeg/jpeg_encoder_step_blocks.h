#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/jpeg/jpeg_encoder_packed_bits.h"
#include "formats/jpeg/jpeg_encoder_steps.h"
#include "formats/jpeg/jpeg_encoder_tables.h"

namespace codec {

// What coding blocks from their steps needs of one quality: the step table and the Huffman
// tables of the three components (Y, Cb, Cr).
struct JpegStepCoding {
    const JpegStepTable* steps;
    const HuffmanTable* dc[3];
    const HuffmanTable* ac[3];
};

// Entropy-codes `count` consecutive blocks from their steps (192 a block: Y, Cb and Cr, each in
// zigzag order), none of them with an escaped coefficient, into `bits`, which has room for them
// reserved (kJpegMaxBlockBytes a component). Gives the bits of encodeJpegValueBlock on the blocks'
// quantised values; the DC predictors are updated.
void encodeJpegStepBlocks(JpegPackedBits& bits, const int16_t* steps, size_t count,
                          const JpegStepCoding& coding, int32_t predictors[3]);

// The kernels behind it, for the tests: a portable one and, where the processor has them, wider
// ones; encodeJpegStepBlocks uses the widest.
using JpegStepBlocksKernel = void (*)(JpegPackedBits&, const int16_t*, size_t,
                                      const JpegStepCoding&, int32_t*);
struct JpegStepBlocksKernels {
    const char* name;
    JpegStepBlocksKernel encode;
};
std::vector<JpegStepBlocksKernels> jpegStepBlocksKernels();

}  // namespace codec
