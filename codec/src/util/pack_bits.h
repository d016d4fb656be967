#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace codec {

// The two readings of PackBits run-length data that the decoders need. A header byte n (signed)
// copies the next n + 1 bytes (0 to 127) or repeats the next byte 1 - n times (-127 to -1);
// they differ in the header byte -128 and in how they treat data that runs out.
enum class PackBitsMode {
    // -128 is a no-op. Runs are written whole; a run past the end of the output or a read past
    // the end of the input throws ImageException.
    strict,
    // -128 repeats the next byte 129 times. Runs are cut at the end of the input and of the
    // output (the input is still read to its end); a repeat header without its byte ends the data.
    clipped,
};

// Decodes `in` into `out` from out[0]: strict, until at least `want` bytes are written (which
// may pass `want` by up to one run); clipped, until the input is used up (`want` is not used).
// Returns the number of bytes written.
size_t unpackBits(std::span<const uint8_t> in, std::span<uint8_t> out, size_t want,
                  PackBitsMode mode);

}  // namespace codec
