#include "formats/jpeg/jpeg_encoder_packed_bits.h"

#include <algorithm>

namespace codec {

void JpegPackedBits::grow(size_t required) {
    bytes_.resize(std::max(required, bytes_.size() * 2));
}

void JpegPackedBits::put(uint32_t bits, int n) {
    if (n == 0) return;
    reserve(8);
    Cursor cursor(*this);
    cursor.put(bits, n);
    cursor.close();
}

void JpegPackedBits::append(const JpegPackedBits& other) {
    const std::span<const uint8_t> whole = other.bytes();
    if (pending_ == 0) {
        // On a byte boundary the bytes go over as they are.
        reserve(whole.size());
        std::copy(whole.begin(), whole.end(), end());
        length_ += whole.size();
    } else {
        reserve(whole.size());
        Cursor cursor(*this);
        size_t i = 0;
        for (; i + 4 <= whole.size(); i += 4) {
            cursor.put(static_cast<uint32_t>(whole[i]) << 24 | whole[i + 1] << 16 |
                           whole[i + 2] << 8 | whole[i + 3],
                       32);
        }
        for (; i < whole.size(); ++i) cursor.put(whole[i], 8);
        cursor.close();
    }
    const int tail = other.pending_;
    if (tail > 0) put(static_cast<uint32_t>(other.acc_) & ((1u << tail) - 1), tail);
}

void JpegPackedBits::finish() {
    const int pad = (8 - pending_) & 7;
    if (pad != 0) put((1u << pad) - 1, pad);
}

}  // namespace codec
