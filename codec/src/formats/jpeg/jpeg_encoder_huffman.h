#pragma once

#include <cstdint>

#include "formats/jpeg/jpeg_encoder_bit_writer.h"
#include "formats/jpeg/jpeg_encoder_tables.h"

namespace codec {

// Most output bytes one block can produce: 64 codes of at most 27 bits, every byte stuffed.
inline constexpr size_t kJpegMaxBlockBytes = 64 * 27 / 8 * 2 + 8;

// Bit length of |value|: the size category of a DC difference or an AC coefficient.
inline int jpegCategory(int32_t value) {
    const uint32_t magnitude = static_cast<uint32_t>(value < 0 ? -value : value);
    return magnitude == 0 ? 0 : 32 - __builtin_clz(magnitude);
}

// The low `category` bits that code `value`: the value itself when positive, value +
// 2^category - 1 when negative.
inline uint32_t jpegBitCode(int32_t value, int category) {
    const int32_t coded = value < 0 ? value - 1 : value;
    return static_cast<uint32_t>(coded) & ((1u << category) - 1);
}

// Entropy-codes one block of quantised coefficients in zigzag order, with the component's DC
// predictor (updated) and its DC and AC tables; `nonZero` has bit k set for each AC coefficient
// k that is not 0 (as quantizeBlock returns it). The caller reserves kJpegMaxBlockBytes.
void encodeJpegBlock(JpegBitWriter& writer, const int32_t zigzag[64], uint64_t nonZero,
                     int32_t& predictor, const HuffmanTable& dc, const HuffmanTable& ac);

}  // namespace codec
