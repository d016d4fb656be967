/*
 * Grows the storage behind the byte writer and splits wider values into single bytes. The numeric
 * writers consult bigEndian on each call, so the order can change between values, and they all end
 * in writeByte, which grows a full buffer.
 */
#include "util/output_buffer.h"

#include <algorithm>
#include <bit>

namespace codec {

void OutputBuffer::expandBuffer(size_t required) {
    if (required <= buffer_.size()) return;
    // A full 8192-byte buffer asked for 8193 becomes max(16385, 24576) = 24576; from an empty one,
    // tripling gives 0 and the headroom decides.
    const size_t size = std::max(required + 8192, buffer_.size() * 3);
    std::vector<uint8_t> grown(size);
    // An empty buffer may have no storage at all: memcpy from a null pointer is undefined even
    // for no bytes.
    if (length_ != 0) std::memcpy(grown.data(), buffer_.data(), length_);
    buffer_.swap(grown);
}

void OutputBuffer::writeUint16(uint32_t value) {
    const uint8_t hi = (value >> 8) & 0xFF;
    const uint8_t lo = value & 0xFF;
    if (bigEndian) {
        writeByte(hi);
        writeByte(lo);
    } else {
        writeByte(lo);
        writeByte(hi);
    }
}

void OutputBuffer::writeUint32(uint32_t value) {
    const uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                          static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    if (bigEndian) {
        for (int i = 0; i < 4; ++i) writeByte(b[i]);
    } else {
        for (int i = 3; i >= 0; --i) writeByte(b[i]);
    }
}

void OutputBuffer::writeFloat32(double value) {
    writeUint32(std::bit_cast<uint32_t>(static_cast<float>(value)));
}

void OutputBuffer::writeFloat64(double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) {
        // Shifts run 56, 48 … 0 or 0, 8 … 56, so the 0x3F of 1.0 goes first or last.
        const int shift = bigEndian ? 56 - 8 * i : 8 * i;
        writeByte(static_cast<uint8_t>(bits >> shift));
    }
}

}  // namespace codec
