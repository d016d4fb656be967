/*
 * Copies unfiltered rows into image storage, picking a path by bit depth and by whether the PNG
 * and image channel counts agree. The constructor settles the layout once and refuses counts it
 * cannot map, so each write has only the row's position to check. A write touches just the columns
 * it is given, which lets several interlace passes fill the same image row in separate calls.
 */
#include "formats/png/png_row_writer.h"

#include <cstring>
#include <stdexcept>

namespace codec {

// The storage is held by reference and must outlive the writer. With hasKey set, key must point to
// three values, even for grey, where only the first is compared.
PngRowWriter::PngRowWriter(ImageData& data, int bitDepth, int pngChannels, bool hasKey,
                           const uint16_t key[3])
    : data_(data),
      bitDepth_(bitDepth),
      pngChannels_(pngChannels),
      imageChannels_(data.numChannels()) {
    if (hasKey) {
        for (int i = 0; i < 3; ++i) key_[i] = key[i];
    }
    // The callers size the storage from the same header; anything else is a logic error.
    const bool expanded = hasKey && imageChannels_ == 4 && (pngChannels == 1 || pngChannels == 3);
    if (imageChannels_ != pngChannels && !expanded) {
        throw std::logic_error("PNG row layout does not match the image storage");
    }
}

// The last column reached must exist: x0 = 4, dx = 8 and count = 2 end at column 12, so the width
// must be at least 13. A count of 0 skips that test and stores nothing.
void PngRowWriter::write(const uint8_t* row, int64_t y, int64_t x0, int64_t dx, int64_t count) {
    if (y < 0 || y >= data_.height() || x0 < 0 || count < 0 ||
        (count > 0 && x0 + (count - 1) * dx >= data_.width())) {
        throw std::out_of_range("PNG row outside the image");
    }
    uint8_t* dst = data_.row(static_cast<int>(y));
    if (bitDepth_ < 8) {
        writeSubByte(row, dst, x0, dx, count);
        return;
    }
    const int nc = imageChannels_;
    if (bitDepth_ == 8) {
        if (pngChannels_ == nc) {
            if (dx == 1) {
                std::memcpy(dst + x0 * nc, row, static_cast<size_t>(count * nc));
                return;
            }
            for (int64_t k = 0; k < count; ++k) {
                std::memcpy(dst + (x0 + k * dx) * nc, row + k * nc, static_cast<size_t>(nc));
            }
            return;
        }
        // Truecolour with a key.
        for (int64_t k = 0; k < count; ++k) {
            // Samples are widened for the comparison, so a key component above 255 matches no
            // 8-bit pixel.
            const uint8_t* s = row + k * 3;
            uint8_t* d = dst + (x0 + k * dx) * 4;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = (s[0] == key_[0] && s[1] == key_[1] && s[2] == key_[2]) ? 0 : 255;
        }
        return;
    }
    // 16 bits: elements are uint16 in the machine's order.
    uint16_t* d16 = reinterpret_cast<uint16_t*>(dst);
    // Building the value from two bytes works on either byte order and puts no alignment demand on
    // row: 0x12 0x34 gives 0x1234.
    auto sample = [row](int64_t i) {
        return static_cast<uint16_t>((row[2 * i] << 8) | row[2 * i + 1]);
    };
    if (pngChannels_ == nc) {
        for (int64_t k = 0; k < count; ++k) {
            uint16_t* d = d16 + (x0 + k * dx) * nc;
            for (int c = 0; c < nc; ++c) d[c] = sample(k * nc + c);
        }
        return;
    }
    if (pngChannels_ == 3) {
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
    // Only one grey channel is left here, since the constructor lets just 1 or 3 channels expand
    // to 4.
    for (int64_t k = 0; k < count; ++k) {
        const uint16_t v = sample(k);
        uint16_t* d = d16 + (x0 + k * dx) * 4;
        d[0] = d[1] = d[2] = v;
        d[3] = v == key_[0] ? 0 : 65535;
    }
}

void PngRowWriter::writeSubByte(const uint8_t* row, uint8_t* dst, int64_t x0, int64_t dx,
                                int64_t count) const {
    const int depth = bitDepth_;
    const int perByte = 8 / depth;
    const unsigned mask = (1u << depth) - 1;
    if (dx == 1 && x0 == 0) {
        // The storage packs a row exactly as PNG does: copy, then clear the unused low bits of
        // the last byte, which the file may leave set.
        const int64_t bits = count * depth;
        const size_t bytes = static_cast<size_t>((bits + 7) / 8);
        std::memcpy(dst, row, bytes);
        // Five pixels of depth 2 use 10 bits of 2 bytes: spare is 6 and the mask keeps 0xC0. A
        // count of 0 gives no bytes and no spare bits, so dst is not touched.
        const int spare = static_cast<int>(bytes * 8 - bits);
        if (spare > 0) dst[bytes - 1] &= static_cast<uint8_t>(0xFF << spare);
        return;
    }
    // Neighbours in the same byte may belong to another pass, so only the target pixel's bits
    // change. At depth 2, k = 5 is read from byte 1 with shift 4; with x0 = 1 and dx = 2 it lands
    // in column 11, byte 2, shift 0.
    for (int64_t k = 0; k < count; ++k) {
        const int inShift = 8 - depth * static_cast<int>(k % perByte + 1);
        const unsigned v = (row[k / perByte] >> inShift) & mask;
        const int64_t x = x0 + k * dx;
        const int outShift = 8 - depth * static_cast<int>(x % perByte + 1);
        uint8_t& b = dst[x / perByte];
        b = static_cast<uint8_t>((b & ~(mask << outShift)) | (v << outShift));
    }
}

}  // namespace codec
