#pragma once

#include <cstdint>

#include "util/input_buffer.h"

namespace codec {

// Bits of packed bilevel rows, most significant first. A bit needed past the end of the bytes
// is a std::out_of_range from the input.
class TiffBitReader {
  public:
    explicit TiffBitReader(InputBuffer& input) : input(input) {}

    // The next numBits (1 to 24) bits as an unsigned number.
    uint32_t readBits(int numBits) {
        if (bitsLeft == 0) load();
        uint32_t result = 0;
        while (numBits > bitsLeft) {
            result = (result << bitsLeft) | (bitBuffer & ((1u << bitsLeft) - 1));
            numBits -= bitsLeft;
            load();
        }
        bitsLeft -= numBits;
        return (result << numBits) | ((bitBuffer >> bitsLeft) & ((1u << numBits) - 1));
    }
    // Drops the unread bits of the current byte: the next read starts on a byte.
    void flushByte() { bitsLeft = 0; }

    InputBuffer& input;
    uint32_t bitBuffer = 0;
    int bitsLeft = 0;

  private:
    void load() {
        bitBuffer = input.readByte();
        bitsLeft = 8;
    }
};

}  // namespace codec
