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
// k that is not 0 (as quantizeBlock returns it). Writer is JpegBitWriter (the caller reserves
// kJpegMaxBlockBytes) or JpegRawBitWriter.
template <typename Writer>
inline void encodeJpegBlock(Writer& writer, const int32_t zigzag[64], uint64_t nonZero,
                            int32_t& predictor, const HuffmanTable& dc, const HuffmanTable& ac) {
    const int32_t diff = zigzag[0] - predictor;
    predictor = zigzag[0];
    if (diff == 0) {
        writer.put(static_cast<uint32_t>(dc.codes[0]), dc.lengths[0]);
    } else {
        const int category = jpegCategory(diff);
        writer.put(
            (static_cast<uint32_t>(dc.codes[category]) << category) | jpegBitCode(diff, category),
            dc.lengths[category] + category);
    }
    // The non-zero AC coefficients are visited by their bits.
    int last = 0;
    while (nonZero != 0) {
        const int k = __builtin_ctzll(nonZero);
        nonZero &= nonZero - 1;
        int run = k - last - 1;
        while (run >= 16) {
            writer.put(static_cast<uint32_t>(ac.codes[0xF0]), ac.lengths[0xF0]);
            run -= 16;
        }
        const int32_t value = zigzag[k];
        const int size = jpegCategory(value);
        const int symbol = run * 16 + size;
        writer.put((static_cast<uint32_t>(ac.codes[symbol]) << size) | jpegBitCode(value, size),
                   ac.lengths[symbol] + size);
        last = k;
    }
    if (last != 63) writer.put(static_cast<uint32_t>(ac.codes[0]), ac.lengths[0]);
}

}  // namespace codec
