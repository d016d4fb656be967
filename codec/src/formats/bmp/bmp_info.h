#pragma once

#include <cstdint>

#include "util/input_buffer.h"

namespace codec {

// The 14-byte file header of a bitmap: "BM", the file size, 4 reserved bytes, the offset of
// the first pixel row.
class BmpFileHeader {
  public:
    static constexpr uint32_t kSignature = 19778;  // "BM"

    // At least 2 bytes from the cursor, and the first 16-bit value is "BM".
    static bool isValidFile(const InputBuffer& input) {
        if (input.length() < 2) return false;
        InputBuffer b = input;
        return b.readUint16() == kSignature;
    }
};

}  // namespace codec
