#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace codec {

// Most output bytes one block can produce: 64 codes of at most 27 bits, every byte stuffed.
// (Reserved per block before coding it.)
inline constexpr size_t kJpegMaxBlockBytes = 64 * 27 / 8 * 2 + 8;

// The size category of a value (the bit length of its magnitude) and the low `size` bits that
// code it: the value itself when positive, value + 2^size - 1 when negative.
[[gnu::always_inline]] inline int jpegValueBits(int32_t value, uint32_t& valueBits) {
    const int32_t sign = value >> 31;
    const uint32_t magnitude = static_cast<uint32_t>((value ^ sign) - sign);
    const int size = std::bit_width(magnitude);
    valueBits = static_cast<uint32_t>(value + sign) & ((1u << size) - 1);
    return size;
}

}  // namespace codec
