/*
 * Copies decoded sample rows into image storage at a given start column and step, so that
 * interlaced or mirrored rows land in place. The constructor checks once that the row layout fits
 * the storage; write checks the position of each row and then picks one of three private loops by
 * bit depth. Those loops do no range checks of their own and depend on both earlier steps. A
 * colour key is handled in the 8- and 16-bit loops, where it expands grey or RGB samples to four
 * channels.
 */
#include "image/row_writer.h"

#include <cstring>
#include <stdexcept>

namespace codec {

RowWriter::RowWriter(ImageData& data, const RowFormat& format)
    : data_(data),
      bitDepth_(format.bitDepth),
      channels_(format.channels),
      imageChannels_(data.numChannels()),
      bigEndian_(format.bigEndian),
      keyed_(format.key.has_value()) {
    if (keyed_) key_ = *format.key;
    const int depth = bitDepth_;
    const bool packed = depth == 1 || depth == 2 || depth == 4;
    if (!packed && depth != 8 && depth != 16) throw std::logic_error("unsupported row bit depth");
    // The callers size the storage from the same header; anything else is a logic error.
    const bool expanded =
        keyed_ && !packed && imageChannels_ == 4 && (channels_ == 1 || channels_ == 3);
    // A keyed row is accepted only in its expanding form; an unkeyed one needs equal channel
    // counts, and a single channel when packed. RGB samples thus need a 4-channel image with a key
    // and a 3-channel one without.
    if (keyed_ ? !expanded : (imageChannels_ != channels_ || (packed && channels_ != 1))) {
        throw std::logic_error("row layout does not match the image storage");
    }
}

void RowWriter::write(const uint8_t* row, int64_t y, int64_t x0, int64_t dx, int64_t count) {
    // Columns run in one direction, so checking the first and the last covers those between: x0 =
    // 7, dx = -2, count = 4 ends at column 1.
    const int64_t last = count > 0 ? x0 + (count - 1) * dx : x0;
    if (y < 0 || y >= data_.height() || count < 0 ||
        (count > 0 && (x0 < 0 || last < 0 || x0 >= data_.width() || last >= data_.width()))) {
        throw std::out_of_range("row outside the image");
    }
    // An empty row is accepted whatever x0 is, but only after y has passed the check.
    if (count == 0) return;
    uint8_t* dst = data_.row(static_cast<int>(y));
    if (bitDepth_ < 8) {
        writeSubByte(row, dst, x0, dx, count);
    } else if (bitDepth_ == 8) {
        write8(row, dst, x0, dx, count);
    } else {
        write16(row, dst, x0, dx, count);
    }
}

void RowWriter::write8(const uint8_t* row, uint8_t* dst, int64_t x0, int64_t dx,
                       int64_t count) const {
    const int nc = imageChannels_;
    if (!keyed_) {
        // Adjacent columns have the same layout as the source, so a single copy does the row.
        if (dx == 1) {
            std::memcpy(dst + x0 * nc, row, static_cast<size_t>(count * nc));
            return;
        }
        for (int64_t k = 0; k < count; ++k) {
            std::memcpy(dst + (x0 + k * dx) * nc, row + k * nc, static_cast<size_t>(nc));
        }
        return;
    }
    if (channels_ == 3) {
        for (int64_t k = 0; k < count; ++k) {
            const uint8_t* s = row + k * 3;
            uint8_t* d = dst + (x0 + k * dx) * 4;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            // The key is compared at 16 bits, so a key value above 255 matches no 8-bit sample.
            d[3] = (s[0] == key_[0] && s[1] == key_[1] && s[2] == key_[2]) ? 0 : 255;
        }
        return;
    }
    for (int64_t k = 0; k < count; ++k) {
        uint8_t* d = dst + (x0 + k * dx) * 4;
        d[0] = d[1] = d[2] = row[k];
        d[3] = row[k] == key_[0] ? 0 : 255;
    }
}

void RowWriter::write16(const uint8_t* row, uint8_t* dst, int64_t x0, int64_t dx,
                        int64_t count) const {
    // Elements are uint16 in the machine's order.
    uint16_t* d16 = reinterpret_cast<uint16_t*>(dst);
    // Position of the high byte in each pair: bytes 0x12 0x34 give 0x1234 when big-endian and
    // 0x3412 otherwise. Building the value by shifts makes it independent of the machine's own
    // order.
    const int hi = bigEndian_ ? 0 : 1;
    auto sample = [row, hi](int64_t i) {
        return static_cast<uint16_t>((row[2 * i + hi] << 8) | row[2 * i + (1 - hi)]);
    };
    const int nc = imageChannels_;
    if (!keyed_) {
        for (int64_t k = 0; k < count; ++k) {
            uint16_t* d = d16 + (x0 + k * dx) * nc;
            for (int c = 0; c < nc; ++c) d[c] = sample(k * nc + c);
        }
        return;
    }
    if (channels_ == 3) {
        for (int64_t k = 0; k < count; ++k) {
            const uint16_t r = sample(k * 3), g = sample(k * 3 + 1), b = sample(k * 3 + 2);
            uint16_t* d = d16 + (x0 + k * dx) * 4;
            d[0] = r;
            d[1] = g;
            d[2] = b;
            d[3] = (r == key_[0] && g == key_[1] && b == key_[2]) ? 0 : 65535;
        }
        return;
    }
    for (int64_t k = 0; k < count; ++k) {
        const uint16_t v = sample(k);
        uint16_t* d = d16 + (x0 + k * dx) * 4;
        d[0] = d[1] = d[2] = v;
        d[3] = v == key_[0] ? 0 : 65535;
    }
}

void RowWriter::writeSubByte(const uint8_t* row, uint8_t* dst, int64_t x0, int64_t dx,
                             int64_t count) const {
    const int depth = bitDepth_;
    const int perByte = 8 / depth;
    const unsigned mask = (1u << depth) - 1;
    // Only a full row may take this path: after a shorter one, the clearing of low bits would wipe
    // pixels to its right.
    if (dx == 1 && x0 == 0 && count == data_.width()) {
        // The storage packs a whole row exactly as the source does: copy, then clear the unused low
        // bits of the last byte, which a file may leave set.
        const int64_t bits = count * depth;
        const size_t bytes = static_cast<size_t>((bits + 7) / 8);
        std::memcpy(dst, row, bytes);
        // Ten 1-bit pixels fill 2 bytes with 6 bits to spare, so the last byte is masked with
        // 0xC0.
        const int spare = static_cast<int>(bytes * 8 - bits);
        if (spare > 0) dst[bytes - 1] &= static_cast<uint8_t>(0xFF << spare);
        return;
    }
    for (int64_t k = 0; k < count; ++k) {
        // The first sample sits in the top bits: at depth 2, k = 5 is read from byte 1 with a
        // shift of 4.
        const int inShift = 8 - depth * static_cast<int>(k % perByte + 1);
        const unsigned v = (row[k / perByte] >> inShift) & mask;
        const int64_t x = x0 + k * dx;
        const int outShift = 8 - depth * static_cast<int>(x % perByte + 1);
        uint8_t& b = dst[x / perByte];
        // Replaces this pixel's bits alone, so pixels sharing the byte keep what earlier calls
        // stored.
        b = static_cast<uint8_t>((b & ~(mask << outShift)) | (v << outShift));
    }
}

}  // namespace codec
