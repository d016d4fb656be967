#pragma once

#include <bit>
#include <cstdint>

#include "formats/jpeg/jpeg_encoder_huffman.h"
#include "formats/jpeg/jpeg_encoder_packed_bits.h"
#include "formats/jpeg/jpeg_encoder_steps.h"
#include "formats/jpeg/jpeg_encoder_tables.h"

namespace codec {

// The baseline block coder over JpegPackedBits: codes are added without a branch and flushed as
// seldom as the accumulator allows.

// A value to code: its magnitude and its sign, all ones for a negative value and 0 otherwise.
struct JpegSignedMagnitude {
    uint32_t magnitude;
    uint32_t sign;
};

// The code of `symbol` and its value bits (as many as the symbol's low four bits say) as one add.
[[gnu::always_inline]] inline void addJpegSymbol(JpegPackedBits::Cursor& bits,
                                                 const HuffmanTable& table, uint32_t symbol,
                                                 uint32_t valueBits) {
    const uint32_t entry = table.valued[symbol];
    bits.add((entry & 0x7FFFFFF) | valueBits, static_cast<int>(entry >> 27));
}

// Adds the AC code of the next non-zero value in `nonZero` (taken out of it), with the runs of
// 16 zeros before it, each flushed. valueAt(k) gives the value at zigzag position k.
template <typename ValueAt>
[[gnu::always_inline]] inline void addJpegAc(JpegPackedBits::Cursor& bits, uint64_t& nonZero,
                                             int& last, ValueAt& valueAt, const HuffmanTable& ac) {
    const int k = __builtin_ctzll(nonZero);
    nonZero &= nonZero - 1;
    int run = k - last - 1;
    last = k;
    while (run >= 16) [[unlikely]] {
            addJpegSymbol(bits, ac, 0xF0, 0);
            bits.flush();
            run -= 16;
        }
    const JpegSignedMagnitude v = valueAt(k);
    // The magnitude is at least 1: nonZero says so. Saying it to the compiler too (clz of 0 is
    // undefined) spares the test for 0 that bit_width makes, which it may branch on.
    const int size = 32 - __builtin_clz(v.magnitude);
    // A negative value is coded as its magnitude's complement in `size` bits.
    const uint32_t valueBits = v.magnitude ^ (v.sign & ((1u << size) - 1));
    addJpegSymbol(bits, ac, static_cast<uint32_t>(run * 16 + size), valueBits);
}

// Entropy-codes one block: the DC value with the component's predictor
// (updated), then the AC values whose zigzag positions (1..63) are the bits of `nonZero`, each
// asked of valueAt.
//
// Flushes: at most 7 bits are pending on entry and on return. Codes are at most 22 bits for the
// DC, 26 for an AC value, 11 for a run of 16 zeros and 4 for the end of block, so one flush
// serves the DC with the first AC code, and then each pair of AC codes.
template <typename ValueAt>
[[gnu::always_inline]] inline void encodeJpegPackedBlock(JpegPackedBits::Cursor& bits,
                                                         int32_t dcValue, uint64_t nonZero,
                                                         ValueAt&& valueAt, int32_t& predictor,
                                                         const HuffmanTable& dc,
                                                         const HuffmanTable& ac) {
    uint32_t valueBits;
    const int size = jpegValueBits(dcValue - predictor, valueBits);
    predictor = dcValue;
    addJpegSymbol(bits, dc, static_cast<uint32_t>(size), valueBits);
    int last = 0;
    if (nonZero != 0) {
        addJpegAc(bits, nonZero, last, valueAt, ac);
        bits.flush();
        while (nonZero != 0) {
            addJpegAc(bits, nonZero, last, valueAt, ac);
            if (nonZero == 0) break;
            addJpegAc(bits, nonZero, last, valueAt, ac);
            bits.flush();
        }
    }
    if (last != 63) addJpegSymbol(bits, ac, 0, 0);
    bits.flush();
}

// encodeJpegPackedBlock for a block of quantised values in zigzag order (32 or 16 bits), with
// the AC positions that are not 0 (as quantizeBlock returns them).
template <typename Value>
[[gnu::always_inline]] inline void encodeJpegValueBlock(JpegPackedBits::Cursor& bits,
                                                        const Value zigzag[64], uint64_t nonZero,
                                                        int32_t& predictor, const HuffmanTable& dc,
                                                        const HuffmanTable& ac) {
    encodeJpegPackedBlock(
        bits, zigzag[0], nonZero,
        [zigzag](int k) {
            const int32_t v = zigzag[k];
            const int32_t sign = v >> 31;
            return JpegSignedMagnitude{static_cast<uint32_t>((v ^ sign) - sign),
                                       static_cast<uint32_t>(sign)};
        },
        predictor, dc, ac);
}

// One class's quantisation of steps (see JpegStepTable).
struct JpegStepClass {
    const int32_t* offsets;
    const uint32_t* multipliers;
};

// encodeJpegPackedBlock for a block of steps, none of them escaped: `nonZero` is the block's
// mask from jpegStepsNonZeroBlocks. Each value is taken from its step by the exact integer
// quotient.
[[gnu::always_inline]] inline void encodeJpegStepBlock(JpegPackedBits::Cursor& bits,
                                                       const int16_t* steps, uint64_t nonZero,
                                                       const JpegStepClass& q, int32_t& predictor,
                                                       const HuffmanTable& dc,
                                                       const HuffmanTable& ac) {
    auto valueAt = [steps, &q](int k) {
        const int32_t h = steps[k];
        const int32_t sign = h >> 31;  // all ones for a negative step
        return JpegSignedMagnitude{
            quantizeJpegStepMagnitude(static_cast<uint32_t>((h ^ sign) - sign), q.offsets[k],
                                      q.multipliers[k]),
            static_cast<uint32_t>(sign)};
    };
    const JpegSignedMagnitude dcValue = valueAt(0);
    const auto n = static_cast<int32_t>(dcValue.magnitude);
    encodeJpegPackedBlock(bits, dcValue.sign != 0 ? -n : n, nonZero, valueAt, predictor, dc, ac);
}

}  // namespace codec
