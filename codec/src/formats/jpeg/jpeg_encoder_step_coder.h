#pragma once

#include <bit>
#include <cstdint>

#include "formats/jpeg/jpeg_encoder_huffman.h"
#include "formats/jpeg/jpeg_encoder_packed_bits.h"
#include "formats/jpeg/jpeg_encoder_steps.h"
#include "formats/jpeg/jpeg_encoder_tables.h"

namespace codec {

// One class's quantisation of steps (see JpegStepTable).
struct JpegStepClass {
    const int32_t* offsets;
    const uint32_t* multipliers;
};

// The code of `symbol` and its value bits (as many as the symbol's low four bits say) as one add.
[[gnu::always_inline]] inline void addJpegSymbol(JpegPackedBits::Cursor& bits,
                                                 const HuffmanTable& table, uint32_t symbol,
                                                 uint32_t valueBits) {
    const uint32_t entry = table.valued[symbol];
    bits.add((entry & 0x7FFFFFF) | valueBits, static_cast<int>(entry >> 27));
}

// Adds the AC code of the next non-zero value in `nonZero` (taken out of it), with the runs of
// 16 zeros before it, each flushed. Its value is taken from its step by the exact integer
// quotient, its size and bits straight from its magnitude and sign.
[[gnu::always_inline]] inline void addJpegStepAc(JpegPackedBits::Cursor& bits, const int16_t* steps,
                                                 uint64_t& nonZero, int& last,
                                                 const JpegStepClass& q, const HuffmanTable& ac) {
    const int k = __builtin_ctzll(nonZero);
    nonZero &= nonZero - 1;
    int run = k - last - 1;
    last = k;
    while (run >= 16) [[unlikely]] {
            addJpegSymbol(bits, ac, 0xF0, 0);
            bits.flush();
            run -= 16;
        }
    const int32_t h = steps[k];
    const int32_t sign = h >> 31;  // all ones for a negative step
    const uint32_t n = quantizeJpegStepMagnitude(static_cast<uint32_t>((h ^ sign) - sign),
                                                 q.offsets[k], q.multipliers[k]);
    // n is at least 1: nonZero says so.
    const int size = std::bit_width(n);
    // A negative value is coded as its magnitude's complement in `size` bits.
    const uint32_t valueBits = n ^ (static_cast<uint32_t>(sign) & ((1u << size) - 1));
    addJpegSymbol(bits, ac, static_cast<uint32_t>(run * 16 + size), valueBits);
}

// Entropy-codes one block from its steps, none of them escaped, as encodeJpegBlock codes the
// block's quantised values: `nonZero` is jpegStepsNonZero of the steps.
//
// Flushes: at most 7 bits are pending on entry and on return. Codes are at most 22 bits for the
// DC, 26 for an AC value, 11 for a run of 16 zeros and 4 for the end of block, so one flush
// serves the DC with the first AC code, and then each pair of AC codes.
[[gnu::always_inline]] inline void encodeJpegStepBlock(JpegPackedBits::Cursor& bits,
                                                       const int16_t* steps, uint64_t nonZero,
                                                       const JpegStepClass& q, int32_t& predictor,
                                                       const HuffmanTable& dc,
                                                       const HuffmanTable& ac) {
    {
        const int32_t h = steps[0];
        const auto n = static_cast<int32_t>(quantizeJpegStepMagnitude(
            static_cast<uint32_t>(h < 0 ? -h : h), q.offsets[0], q.multipliers[0]));
        const int32_t value = h < 0 ? -n : n;
        uint32_t valueBits;
        const int size = jpegValueBits(value - predictor, valueBits);
        predictor = value;
        addJpegSymbol(bits, dc, static_cast<uint32_t>(size), valueBits);
    }
    int last = 0;
    if (nonZero != 0) {
        addJpegStepAc(bits, steps, nonZero, last, q, ac);
        bits.flush();
        while (nonZero != 0) {
            addJpegStepAc(bits, steps, nonZero, last, q, ac);
            if (nonZero == 0) break;
            addJpegStepAc(bits, steps, nonZero, last, q, ac);
            bits.flush();
        }
    }
    if (last != 63) addJpegSymbol(bits, ac, 0, 0);
    bits.flush();
}

}  // namespace codec
