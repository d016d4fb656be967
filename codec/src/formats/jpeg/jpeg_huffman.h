#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace codec {

// One JPEG Huffman code: the canonical code tree built from a DHT segment's counts and symbols,
// stored as a flat node list, together with its 9-bit lookup table.
//
// A child is 0 when absent, a positive node index for an inner node, and -(symbol + 1) for a
// leaf. The root is node 0 and is never anybody's child.
struct JpegHuffmanTable {
    struct Node {
        std::array<int32_t, 2> child{0, 0};
    };
    std::vector<Node> nodes;
    // Entry for the next 9 bits (most significant first): (code length << 8) | symbol for a code
    // of at most 9 bits that those bits begin with, else 0.
    std::array<uint16_t, 512> lookup{};

    // The bits that the AC and DC value entries look at: more than the symbol lookup's, so that
    // most codes and their value bits fit together.
    static constexpr int kValueBits = 11;
    // For an AC code whose symbol has a value of s > 0 bits and whose code and value bits fit
    // in the kValueBits looked-at bits together: the bits taken, the zero run and the signed
    // value.
    // Decoding from this is the lookup followed by the receive of s bits, done at once. The
    // end-of-block code (symbol 0) has an entry too, with the run kEndOfBlock.
    struct AcValue {
        static constexpr uint8_t kEndOfBlock = 255;
        uint8_t length = 0;  // 0: not available, decode the symbol and its bits one by one
        uint8_t run = 0;
        int16_t value = 0;
    };
    std::array<AcValue, 1 << kValueBits> acValues{};
    // For a DC code whose symbol (a size s of at most 15 bits) and s value bits fit in the
    // kValueBits looked-at bits together: the bits taken and the signed difference (0 for
    // s = 0).
    struct DcValue {
        uint8_t length = 0;  // 0: not available
        int16_t value = 0;
    };
    std::array<DcValue, 1 << kValueBits> dcValues{};

    uint8_t largestSymbol = 0;  // of those that have a code

    static bool isLeaf(int32_t child) { return child < 0; }
    static uint8_t leafValue(int32_t child) { return static_cast<uint8_t>(-child - 1); }
};

// Builds the tree of the canonical code for `counts` (codes of length 1 to 16) and `values`
// (symbols in code order), and its lookup table. Throws an ImageException ("Invalid image data: …")
// for a table that cannot be a prefix code: the code space overflows (a code would be all 1 bits,
// or the counts ask for more codes than the lengths allow) or there are fewer symbols than codes.
// Without `acValues` the table leaves its AC and DC value entries empty, so that scans decode
// every symbol and its bits one by one (the plain path that tests hold the fast one against).
std::shared_ptr<const JpegHuffmanTable> buildHuffmanTable(std::span<const uint8_t, 16> counts,
                                                          std::span<const uint8_t> values,
                                                          bool acValues = true);

}  // namespace codec
