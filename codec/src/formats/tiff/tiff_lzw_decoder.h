#pragma once

#include <cstdint>
#include <span>

#include "util/input_buffer.h"
#include "util/lzw.h"

namespace codec {

// One LZW-compressed strip or tile on the shared LZW decoder: codes most significant bit first,
// 9 to 12 bits, Clear 256, EndOfInformation 257, the code length raised one code early. Codes
// are read from the input's position up to the end of its whole byte list (a strip's byte
// count is not used) until the end code or until `out` is full.
class TiffLzwDecoder {
  public:
    // Writes from out[0]; what was written before a failure stays. A strip that starts with
    // 0x00 0x01 (old-style, bit-reversed LZW) throws the ImageException "Invalid LZW Data"
    // before anything is written; a string crossing the end of `out`, a full table without a
    // Clear code or a damaged prefix chain throws "Invalid image data: " and what was wrong.
    void decode(const InputBuffer& input, std::span<uint8_t> out);

  private:
    LzwDecoder lzw_;
};

}  // namespace codec
