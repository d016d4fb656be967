#pragma once

#include <array>
#include <cstdint>

namespace codec {

// The fixed tables of the baseline JPEG encoder: zigzag order, the quantisation base tables and
// their quality scaling, the divisors that fold quantisation into the scaled DCT, the standard
// Huffman tables and the RGB to YCbCr products.

// kZigzagToNatural[k] is the natural (row-major) position of zigzag position k.
inline constexpr std::array<uint8_t, 64> kZigzagToNatural = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

constexpr std::array<uint8_t, 64> invertOrder(const std::array<uint8_t, 64>& order) {
    std::array<uint8_t, 64> inverse{};
    for (int k = 0; k < 64; ++k) inverse[order[k]] = static_cast<uint8_t>(k);
    return inverse;
}

// kNaturalToZigzag[n] is the zigzag position of natural position n.
inline constexpr std::array<uint8_t, 64> kNaturalToZigzag = invertOrder(kZigzagToNatural);

// Quantisation base tables in natural order (luminance, chrominance).
extern const std::array<uint8_t, 64> kLuminanceQuantBase;
extern const std::array<uint8_t, 64> kChrominanceQuantBase;

int clampQuality(int quality);

// The base table scaled for a quality (clamped to 1..100), stored in zigzag order as in DQT.
std::array<uint8_t, 64> scaledQuantTable(const std::array<uint8_t, 64>& base, int quality);

// Scale factors of the scaled DCT: s[0] = 1, s[k] = cos(k * pi / 16) * sqrt(2).
extern const std::array<double, 8> kAanScale;

// Reciprocal scale factors 1 / (q * s[r] * s[c] * 8) for a quantisation table in zigzag order,
// stored in natural order.
std::array<float, 64> quantDivisors(const std::array<uint8_t, 64>& zigzagQuant);

// A Huffman table as written in DHT: the number of codes of each length 1..16 and the symbols.
struct JpegHuffmanDefinition {
    std::array<uint8_t, 16> counts;
    const uint8_t* symbols;
    int numSymbols;
};

extern const JpegHuffmanDefinition kDcLuminanceDefinition;
extern const JpegHuffmanDefinition kAcLuminanceDefinition;
extern const JpegHuffmanDefinition kDcChrominanceDefinition;
extern const JpegHuffmanDefinition kAcChrominanceDefinition;

// Code words by symbol value; a length of 0 marks a symbol without code. `valued` holds both in
// one word for the block coder, with room for the value bits that follow a code, whose number is
// the symbol's low four bits: the code shifted up by that many bits in the low 27 bits, and above
// them the length of code and value together.
struct HuffmanTable {
    std::array<int32_t, 256> codes{};
    std::array<uint8_t, 256> lengths{};
    std::array<uint32_t, 256> valued{};
};

// Canonical code assignment: per length in order, each symbol gets the next code; the code
// doubles after each length.
HuffmanTable computeHuffmanTable(const JpegHuffmanDefinition& definition);

// The eight sections of 256 products used by the colour conversion.
std::array<int32_t, 2048> rgbYuvTable();
// That table, made once for every encoder.
const std::array<int32_t, 2048>& rgbYuv();

}  // namespace codec
