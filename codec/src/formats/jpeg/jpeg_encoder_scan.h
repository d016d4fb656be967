#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "formats/jpeg/jpeg_encoder_color.h"
#include "formats/jpeg/jpeg_encoder_packed_bits.h"
#include "formats/jpeg/jpeg_encoder_steps.h"
#include "formats/jpeg/jpeg_encoder_tables.h"
#include "util/kernel_set.h"
#include "util/output_buffer.h"

namespace codec {

struct JpegStepCoding;

// The encoder's view of an image: rows of 8-bit pixels, `channels` bytes each with R, G, B first
// and, when `alpha`, the alpha in the fourth byte.
class JpegPixelRows {
  public:
    virtual ~JpegPixelRows() = default;
    // Row y (0 <= y < height); valid until the next call.
    virtual const uint8_t* row(int y) = 0;

    int width = 0;
    int height = 0;
    int channels = 3;
    bool alpha = false;
    JpegBackground background;
};

// What the scan needs of one quality: divisors per component (Y, Cb, Cr) in zigzag order, for
// stored coefficients, and in natural order, for blocks transformed and quantised in one pass;
// and the Huffman tables.
struct JpegScanTables {
    std::array<float, 64> yDivisors;   // zigzag order
    std::array<float, 64> uvDivisors;  // zigzag order
    const HuffmanTable* ydc;
    const HuffmanTable* yac;
    const HuffmanTable* uvdc;
    const HuffmanTable* uvac;
    std::array<double, 64> yNaturalDivisors;  // widened (widenJpegDivisors)
    std::array<double, 64> uvNaturalDivisors;
    // The quantisation tables the divisors come from, in zigzag order.
    std::array<uint8_t, 64> yQuant;
    std::array<uint8_t, 64> uvQuant;
};

// Fills the level-shifted Y, Cb, Cr samples of the row of blocks `blockRow` from `rows`: three
// planes of 8 rows of `paddedWidth` samples from `planes` on, the right edge (after `width`
// pixels) and the bottom edge repeated into the padding.
void readJpegStrip(JpegPixelRows& rows, int blockRow, const int32_t* rgbYuv, int width,
                   int paddedWidth, int8_t* planes);

// The samples of one row of blocks, as readJpegStrip fills them.
class JpegStrip {
  public:
    JpegStrip(int width, int paddedWidth);
    // Fills the strip of block row `blockRow` from `rows`.
    void read(JpegPixelRows& rows, int blockRow, const int32_t* rgbYuv);
    const int8_t* plane(int component) const { return samples_.data() + component * 8 * stride_; }
    int stride() const { return stride_; }

  private:
    int width_;
    int stride_;
    std::vector<int8_t> samples_;
};

// The coders of one row of blocks held as three planes as JpegStrip holds them (stride samples a
// row, blocksX blocks): transform, quantisation and Huffman coding into `bits`, the DC predictors
// updated. `coding` holds the scan's tables laid out for the AVX-512 coder (JpegStepCoding without
// steps); the other coders use the scan tables alone. One set for each instruction level: the
// plain one and, where the processor has them, wider ones giving the same bits; the scan uses the
// widest.
using JpegStripCoder = void (*)(JpegPackedBits& bits, const int8_t* planes, int stride, int blocksX,
                                const JpegScanTables& tables, const JpegStepCoding& coding,
                                int32_t* predictors);
struct JpegStripCoderKernels {
    JpegStripCoder code;
};
const KernelSets<JpegStripCoderKernels>& jpegStripCoderKernelSets();
// The coding the strip coders take for a scan's tables, and a row of blocks coded with the widest
// strip coder this processor runs.
JpegStepCoding jpegStripCoding(const JpegScanTables& tables);
void codeJpegStrip(JpegPackedBits& bits, const int8_t* planes, int stride, int blocksX,
                   const JpegScanTables& tables, const JpegStepCoding& coding,
                   int32_t predictors[3]);

// The width of a strip's planes: the image's, up to whole blocks.
inline int jpegPaddedWidth(int width) {
    return (width + 7) / 8 * 8;
}

// Writes the entropy-coded data of the whole image (colour conversion, forward DCT,
// quantisation, Huffman coding), one row of blocks at a time, followed by the fill bits.
void encodeJpegScan(OutputBuffer& out, JpegPixelRows& rows, const JpegScanTables& tables);

}  // namespace codec
