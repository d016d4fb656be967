/*
 * Turns pixels into entropy-coded bytes, one 8 by 8 block at a time. The scan function gathers a
 * block, blends alpha if asked, converts to three components, then transforms and quantises each
 * and hands the values to the block coder, which emits Huffman codes through the bit writer. All
 * blocks share one writer and one DC predictor per component, so blocks must be coded in order:
 * row by row, and Y, U, V within each block.
 */
#pragma once

// A literal, one-value-at-a-time form of the JPEG encoder's scan, as slow as it is plain; the
// tests hold the encoder's fast paths against it byte for byte.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "formats/jpeg/jpeg_encoder_color.h"
#include "formats/jpeg/jpeg_encoder_dct.h"
#include "formats/jpeg/jpeg_encoder_tables.h"
#include "jpeg/jpeg_encoder_test_util.h"

namespace codec::test {

class ReferenceBitWriter {
  public:
    // The value must have no bits set above its low n, because it is ORed in beside the bits still
    // waiting.
    void writeBits(int64_t value, int n) {
        bitBuffer = (bitBuffer << n) | value;
        bitCount += n;
        while (bitCount >= 8) {
            bitCount -= 8;
            const uint8_t byte = static_cast<uint8_t>((bitBuffer >> bitCount) & 255);
            bytes.push_back(byte);
            // A zero follows each 0xFF so that a decoder does not take it for a marker.
            if (byte == 0xFF) bytes.push_back(0);
        }
        // Keeps just the 0 to 7 unwritten bits; otherwise written ones would keep shifting up
        // through the buffer.
        bitBuffer &= (int64_t{1} << bitCount) - 1;
    }
    void finish() {
        // Pads with ones: after 101, five ones give 10111111, or 0xBF. On a byte boundary nothing
        // is added.
        if (bitCount > 0) writeBits((1 << (8 - bitCount)) - 1, 8 - bitCount);
    }
    std::vector<uint8_t> bytes;
    int64_t bitBuffer = 0;
    int bitCount = 0;
};

// Bit length of the magnitude: 0 gives 0, and -5 (101) gives 3.
inline int referenceCategory(int value) {
    int magnitude = std::abs(value), bits = 0;
    while (magnitude) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

// Negative values become the complement of their magnitude's bits: -5 in category 3 gives -5 + 8 -
// 1 = 2, or 010. Callers never pass zero.
inline int referenceBitCode(int value, int category) {
    return value > 0 ? value : value + (1 << category) - 1;
}

inline void referenceProcessDU(ReferenceBitWriter& w, const int32_t zigzag[64], int32_t& pred,
                               const HuffmanTable& dc, const HuffmanTable& ac) {
    const int diff = zigzag[0] - pred;
    pred = zigzag[0];
    if (diff == 0) {
        w.writeBits(dc.codes[0], dc.lengths[0]);
    } else {
        const int cat = referenceCategory(diff);
        w.writeBits(dc.codes[cat], dc.lengths[cat]);
        w.writeBits(referenceBitCode(diff, cat), cat);
    }
    // The last non-zero AC index, or 0 if there is none. It also stops the zero-run loop below
    // from passing the block's end.
    int end = 63;
    while (end > 0 && zigzag[end] == 0) --end;
    if (end == 0) {
        w.writeBits(ac.codes[0], ac.lengths[0]);
        return;
    }
    int i = 1;
    while (i <= end) {
        int zeros = 0;
        while (zigzag[i] == 0) {
            ++zeros;
            ++i;
        }
        // A symbol holds a run of at most 15, so 35 zeros take two 0xF0 codes and leave 3 for the
        // next symbol.
        for (; zeros >= 16; zeros -= 16) w.writeBits(ac.codes[0xF0], ac.lengths[0xF0]);
        const int size = referenceCategory(zigzag[i]);
        w.writeBits(ac.codes[zeros * 16 + size], ac.lengths[zeros * 16 + size]);
        w.writeBits(referenceBitCode(zigzag[i], size), size);
        ++i;
    }
    // A block whose coefficient 63 is non-zero is already full and takes no end-of-block code.
    if (end != 63) w.writeBits(ac.codes[0], ac.lengths[0]);
}

// The scan data (with fill bits) of `rows` at `quality`, block by block.
inline std::vector<uint8_t> referenceScan(RawRows& rows, int quality) {
    const auto yq = scaledQuantTable(kLuminanceQuantBase, quality);
    const auto uvq = scaledQuantTable(kChrominanceQuantBase, quality);
    const auto yd = quantDivisors(yq), uvd = quantDivisors(uvq);
    const HuffmanTable ydc = computeHuffmanTable(kDcLuminanceDefinition);
    const HuffmanTable yac = computeHuffmanTable(kAcLuminanceDefinition);
    const HuffmanTable uvdc = computeHuffmanTable(kDcChrominanceDefinition);
    const HuffmanTable uvac = computeHuffmanTable(kAcChrominanceDefinition);
    ReferenceBitWriter w;
    int32_t dcY = 0, dcU = 0, dcV = 0;
    float Y[64], U[64], V[64];
    int32_t zz[64];
    for (int by = 0; by < rows.height; by += 8) {
        for (int bx = 0; bx < rows.width; bx += 8) {
            for (int pos = 0; pos < 64; ++pos) {
                // Blocks past the right or bottom edge repeat the last column or row.
                const int x = std::min(bx + pos % 8, rows.width - 1);
                const int y = std::min(by + pos / 8, rows.height - 1);
                const uint8_t* p = rows.row(y) + static_cast<size_t>(x) * rows.channels;
                int r = p[0], g = p[1], b = p[2];
                if (rows.alpha) {
                    const double a = p[3] / 255.0;
                    const JpegBackground& bg = rows.background;
                    r = static_cast<int>(
                        std::clamp(std::round(r * a + bg.r * (1 - a)), 0.0, 255.0));
                    g = static_cast<int>(
                        std::clamp(std::round(g * a + bg.g * (1 - a)), 0.0, 255.0));
                    b = static_cast<int>(
                        std::clamp(std::round(b * a + bg.b * (1 - a)), 0.0, 255.0));
                }
                // The weights sum to 65536, so white gives 255 - 128 = 127.
                Y[pos] =
                    static_cast<float>(((19595 * r + 38470 * g + 7471 * b + 32768) >> 16) - 128);
                // The weights sum to zero, so greys give 0. The offset is one below 128.5 x 65536,
                // which keeps pure blue at 255 before the shift to 127.
                U[pos] = static_cast<float>(((-11059 * r - 21709 * g + 32768 * b + 8421375) >> 16) -
                                            128);
                V[pos] =
                    static_cast<float>(((32768 * r - 27439 * g - 5329 * b + 8421375) >> 16) - 128);
            }
            forwardDctReference(Y);
            quantizeReference(Y, yd.data(), zz);
            referenceProcessDU(w, zz, dcY, ydc, yac);
            forwardDctReference(U);
            quantizeReference(U, uvd.data(), zz);
            referenceProcessDU(w, zz, dcU, uvdc, uvac);
            forwardDctReference(V);
            quantizeReference(V, uvd.data(), zz);
            referenceProcessDU(w, zz, dcV, uvdc, uvac);
        }
    }
    w.finish();
    return w.bytes;
}

}  // namespace codec::test
