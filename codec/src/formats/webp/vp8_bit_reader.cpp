/*
 * Constructs the partition decoder over a view of bytes and builds its multi-bit reads from single
 * decisions of getBit.
 */
#include "formats/webp/vp8_bit_reader.h"

#include <stdexcept>

namespace codec {

VP8BitReader::VP8BitReader(const InputBuffer& input)
    : VP8BitReader(input.length() > 0 ? input.toUint8List() : std::span<const uint8_t>()) {}

VP8BitReader::VP8BitReader(std::span<const uint8_t> bytes)
    : pos_(bytes.data()), end_(bytes.data() + bytes.size()) {}

void VP8BitReader::throwPastEnd() {
    throw std::out_of_range("VP8 partition read past its end");
}

uint32_t VP8BitReader::getValue(int bits) {
    uint32_t v = 0;
    while (bits-- > 0) v |= static_cast<uint32_t>(getBit(0x80)) << bits;
    return v;
}

int32_t VP8BitReader::getSignedValue(int bits) {
    // The sign bit follows even a magnitude of 0, so it has to be read to keep the stream in step.
    const int32_t value = static_cast<int32_t>(getValue(bits));
    return get() ? -value : value;
}

}  // namespace codec
