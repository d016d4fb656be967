#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/jpeg/jpeg_encoder_packed_bits.h"
#include "formats/jpeg/jpeg_encoder_step_blocks.h"

namespace codec {

// The step block coder in two passes over a group of blocks, for processors with AVX-512 (F, BW,
// CD, VL and VBMI2) and the bit-manipulation instructions:
// - the first finds every code of the group with vector instructions, a component at a time
//   without a branch on its values: the quantised values, their non-zero positions compressed
//   into a list, the runs of zeros between them, their sizes and value bits and their Huffman
//   codes; each code goes into an event (code and value bits, their length, the runs of 16
//   zeros before it);
// - the second adds the events' bits in order, two between flushes, in a loop whose length is
//   the group's number of codes rather than one loop per component.
// The bits are encodeJpegStepBlocks's. Only called where cpuHasAvx512Compress() says so.
void encodeJpegStepBlocksAvx512(JpegPackedBits& bits, const int16_t* steps, size_t count,
                                const JpegStepCoding& coding, int32_t predictors[3]);

}  // namespace codec
