/*
 * Builds the table that turns eight natural-order non-zero flags into zig-zag bits once, during
 * static initialisation, and holds the scan that needs no such table.
 */
#include "formats/jpeg/jpeg_nonzero_mask.h"

#include "formats/jpeg/jpeg_data.h"

namespace codec {

namespace {

// zigZagOf inverts dctZigZag, so each flag can be sent straight to its bit. Natural position 8,
// for instance, is zig-zag position 2, so masks[1][1] is 4.
std::array<std::array<uint64_t, 256>, 8> makeByteMasks() {
    std::array<int, 64> zigZagOf{};
    for (int k = 0; k < 64; ++k) zigZagOf[dctZigZag[static_cast<size_t>(k)]] = k;
    std::array<std::array<uint64_t, 256>, 8> masks{};
    for (int i = 0; i < 8; ++i) {
        for (int b = 0; b < 256; ++b) {
            uint64_t m = 0;
            for (int j = 0; j < 8; ++j) {
                if (b & (1 << j)) m |= uint64_t{1} << zigZagOf[static_cast<size_t>(8 * i + j)];
            }
            masks[static_cast<size_t>(i)][static_cast<size_t>(b)] = m;
        }
    }
    return masks;
}

}  // namespace

const std::array<std::array<uint64_t, 256>, 8> jpegZigZagByteMasks = makeByteMasks();

uint64_t jpegZigZagNonzeroPlain(const int16_t* coefficients) {
    uint64_t mask = 0;
    for (int k = 0; k < 64; ++k) {
        if (coefficients[dctZigZag[static_cast<size_t>(k)]] != 0) mask |= uint64_t{1} << k;
    }
    return mask;
}

}  // namespace codec
