#pragma once

#include <bit>
#include <cstdint>

#include "formats/jpeg/jpeg_encoder_bit_writer.h"
#include "formats/jpeg/jpeg_encoder_tables.h"

namespace codec {

// Most output bytes one block can produce: 64 codes of at most 27 bits, every byte stuffed.
inline constexpr size_t kJpegMaxBlockBytes = 64 * 27 / 8 * 2 + 8;

// The code of `symbol` followed by the `size` bits of `valueBits`, as one put.
template <typename Cursor>
[[gnu::always_inline]] inline void putJpegSymbol(Cursor& bits, const HuffmanTable& table,
                                                 int symbol, uint32_t valueBits, int size) {
    const uint32_t entry = table.packed[symbol];
    bits.put(((entry & 0xFFFF) << size) | valueBits, static_cast<int>(entry >> 16) + size);
}

// The size category of a value (the bit length of its magnitude) and the low `size` bits that
// code it: the value itself when positive, value + 2^size - 1 when negative.
[[gnu::always_inline]] inline int jpegValueBits(int32_t value, uint32_t& valueBits) {
    const int32_t sign = value >> 31;
    const uint32_t magnitude = static_cast<uint32_t>((value ^ sign) - sign);
    const int size = std::bit_width(magnitude);
    valueBits = static_cast<uint32_t>(value + sign) & ((1u << size) - 1);
    return size;
}

// Entropy-codes one block of quantised coefficients: the DC value `dc` with the component's
// predictor (updated) and DC table, then the AC coefficients with the AC table, where `nonZero`
// has bit k set for each zigzag position k (1..63) whose value is not 0 (as quantizeBlock returns
// it) and valueAt(k) gives that value (it is asked only for those). The bits go to a writer's
// Cursor (JpegBitWriter's or JpegPackedBits', whose writer has kJpegMaxBlockBytes reserved).
template <typename Cursor, typename ValueAt>
[[gnu::always_inline]] inline void encodeJpegBlockTo(Cursor& bits, int32_t dcValue,
                                                     uint64_t nonZero, ValueAt&& valueAt,
                                                     int32_t& predictor, const HuffmanTable& dc,
                                                     const HuffmanTable& ac) {
    const int32_t diff = dcValue - predictor;
    predictor = dcValue;
    uint32_t valueBits;
    int size = jpegValueBits(diff, valueBits);
    putJpegSymbol(bits, dc, size, valueBits, size);
    // The non-zero AC coefficients are visited by their bits.
    int last = 0;
    while (nonZero != 0) {
        const int k = __builtin_ctzll(nonZero);
        nonZero &= nonZero - 1;
        int run = k - last - 1;
        last = k;
        while (run >= 16) [[unlikely]] {
                putJpegSymbol(bits, ac, 0xF0, 0, 0);
                run -= 16;
            }
        size = jpegValueBits(valueAt(k), valueBits);
        putJpegSymbol(bits, ac, run * 16 + size, valueBits, size);
    }
    if (last != 63) putJpegSymbol(bits, ac, 0, 0, 0);
}

// encodeJpegBlockTo through a cursor of its own on `writer`.
template <typename Writer, typename ValueAt>
[[gnu::always_inline]] inline void encodeJpegBlockWith(Writer& writer, int32_t dcValue,
                                                       uint64_t nonZero, ValueAt&& valueAt,
                                                       int32_t& predictor, const HuffmanTable& dc,
                                                       const HuffmanTable& ac) {
    typename Writer::Cursor bits(writer);
    encodeJpegBlockTo(bits, dcValue, nonZero, valueAt, predictor, dc, ac);
    bits.close();
}

// encodeJpegBlockWith for a block of quantised coefficients in zigzag order.
template <typename Writer>
inline void encodeJpegBlock(Writer& writer, const int32_t zigzag[64], uint64_t nonZero,
                            int32_t& predictor, const HuffmanTable& dc, const HuffmanTable& ac) {
    encodeJpegBlockWith(
        writer, zigzag[0], nonZero, [zigzag](int k) { return zigzag[k]; }, predictor, dc, ac);
}

}  // namespace codec
