#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "util/kernel_set.h"
#include "util/output_buffer.h"

namespace codec {

// Byte stuffing of entropy-coded data: every 0xFF byte is followed by a 0x00, so the stuffed
// length of unstuffed bytes is their number plus their 0xFF bytes.

// Whether any of the eight bytes of `word` is 0xFF: exactly when a byte of its inverse is zero.
inline bool jpegWordHasFF(uint64_t word) {
    const uint64_t inverse = ~word;
    return ((inverse - 0x0101010101010101ull) & ~inverse & 0x8080808080808080ull) != 0;
}

// The number of 0xFF bytes.
size_t countJpegStuffing(std::span<const uint8_t> bytes);
// Appends the bytes with a 0x00 after each 0xFF.
void writeJpegStuffed(OutputBuffer& out, std::span<const uint8_t> bytes);

// The counting kernels behind countJpegStuffing, one set for each instruction level: the plain
// one and, where the processor has them, wider ones; countJpegStuffing uses the widest.
using JpegStuffingCounter = size_t (*)(const uint8_t* bytes, size_t length);
struct JpegStuffingKernels {
    JpegStuffingCounter count;
};
const KernelSets<JpegStuffingKernels>& jpegStuffingKernelSets();

// Eight bytes a step, a byte at a time only in words that hold a 0xFF.
size_t countJpegStuffingPlain(const uint8_t* bytes, size_t length);
// 64 bytes a step (jpeg_encoder_stuffing_avx2.cpp).
size_t countJpegStuffingAvx2(const uint8_t* bytes, size_t length);

}  // namespace codec
