/*
 * Entropy-codes one block: the DC difference from the predictor, then each non-zero AC value
 * together with the zeros before it, then an end-of-block code when zeros remain.
 */
#include "formats/jpeg/jpeg_encoder_huffman.h"

namespace codec {

void encodeJpegBlock(JpegBitWriter& writer, const int32_t zigzag[64], uint64_t nonZero,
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
    // Bit 0 of the mask must be clear, since the DC value is already coded and would give a run of
    // -1.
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
        // With last = 0, k = 20 and a value of 3, the run of 19 emits one 0xF0 code and leaves 3;
        // size 2 gives symbol 50.
        const int symbol = run * 16 + size;
        writer.put((static_cast<uint32_t>(ac.codes[symbol]) << size) | jpegBitCode(value, size),
                   ac.lengths[symbol] + size);
        last = k;
    }
    if (last != 63) writer.put(static_cast<uint32_t>(ac.codes[0]), ac.lengths[0]);
}

}  // namespace codec
