#include "formats/jpeg/jpeg_encoder_packed_bits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "util/huge_pages.h"

namespace codec {

JpegPackedBits::JpegPackedBits(const JpegPackedBits& other)
    : acc_(other.acc_), pending_(other.pending_) {
    if (other.length_ == 0) return;
    grow(other.length_);
    std::memcpy(bytes_.get(), other.bytes_.get(), other.length_);
    length_ = other.length_;
}

void JpegPackedBits::swap(JpegPackedBits& other) noexcept {
    std::swap(bytes_, other.bytes_);
    std::swap(capacity_, other.capacity_);
    std::swap(length_, other.length_);
    std::swap(acc_, other.acc_);
    std::swap(pending_, other.pending_);
}

// A first block from a quarter of a huge page up is whole huge pages: on virtual machines the
// first touch of a 4 KB page costs tens of microseconds, and the scans of a search would take
// thousands of them. Later growth is in place where the allocator can (a large block is
// remapped, not copied), so that the old and the new block are never held together.
void JpegPackedBits::grow(size_t required) {
    size_t capacity = std::max(required, capacity_ * 2);
    void* grown = nullptr;
    if (!bytes_ && capacity >= kHugePageBytes / 4) {
        if (capacity > SIZE_MAX - kHugePageBytes) throw std::bad_alloc();
        capacity = wholeHugePages(capacity);
        grown = allocateHugePageBlock(capacity);
    } else {
        grown = std::realloc(bytes_.get(), capacity);
        if (grown == nullptr) throw std::bad_alloc();
        bytes_.release();
    }
    bytes_.reset(static_cast<uint8_t*>(grown));
    capacity_ = capacity;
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
