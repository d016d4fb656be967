#pragma once

// Helpers for the EXIF tests: a byte builder for hand-made TIFF blocks and a deep model
// comparison.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exif/exif_data.h"
#include "util/input_buffer.h"
#include "util/output_buffer.h"

namespace codec::exif_test {

// Appends numbers in one byte order and patches them in place.
class BlockBytes {
  public:
    explicit BlockBytes(bool bigEndian) : bigEndian_(bigEndian) {}

    // The 8-byte header with the first directory offset.
    BlockBytes& header(uint32_t firstOffset, uint16_t magic = 42) {
        u8(bigEndian_ ? 'M' : 'I').u8(bigEndian_ ? 'M' : 'I').u16(magic).u32(firstOffset);
        return *this;
    }
    // One 12-byte entry; `value` is the 4-byte value-or-offset field as a number.
    BlockBytes& entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        return u16(tag).u16(type).u32(count).u32(value);
    }
    // An entry with up to 4 inline bytes, left-aligned and padded.
    BlockBytes& entryBytes(uint16_t tag, uint16_t type, uint32_t count,
                           std::vector<uint8_t> inlineBytes) {
        u16(tag).u16(type).u32(count);
        inlineBytes.resize(4);
        return raw(inlineBytes);
    }
    // A short inline value of one element.
    BlockBytes& entryShort(uint16_t tag, uint16_t value) {
        u16(tag).u16(3).u32(1).u16(value).u16(0);
        return *this;
    }
    BlockBytes& u8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    BlockBytes& u16(uint32_t v) {
        if (bigEndian_) return u8(v >> 8).u8(v & 0xFF);
        return u8(v & 0xFF).u8(v >> 8);
    }
    BlockBytes& u32(uint32_t v) {
        if (bigEndian_) return u16(v >> 16).u16(v & 0xFFFF);
        return u16(v & 0xFFFF).u16(v >> 16);
    }
    BlockBytes& raw(const std::vector<uint8_t>& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    BlockBytes& text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return u8(0);
    }
    BlockBytes& fill(size_t n, uint8_t v = 0) {
        bytes.insert(bytes.end(), n, v);
        return *this;
    }
    void patch32(size_t at, uint32_t v) {
        BlockBytes b(bigEndian_);
        b.u32(v);
        std::copy(b.bytes.begin(), b.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    uint32_t size() const { return static_cast<uint32_t>(bytes.size()); }

    std::vector<uint8_t> bytes;

  private:
    bool bigEndian_;
};

// True when both containers hold the same names, tags and equal values in the same order, at
// every depth.
inline bool sameContainer(const IfdContainer& a, const IfdContainer& b);

inline bool sameDirectory(const IfdDirectory& a, const IfdDirectory& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto& ea = a.entries()[i];
        const auto& eb = b.entries()[i];
        if (ea.tag != eb.tag || !(*ea.value == *eb.value)) return false;
    }
    return sameContainer(a.sub, b.sub);
}

inline bool sameContainer(const IfdContainer& a, const IfdContainer& b) {
    if (a.keys() != b.keys()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!sameDirectory(*a.directories()[i].directory, *b.directories()[i].directory)) {
            return false;
        }
    }
    return true;
}

inline bool sameExif(const ExifData& a, const ExifData& b) {
    return sameContainer(a, b) && a.thumbnail == b.thumbnail;
}

// The block `exif` writes (the encoder's little-endian start must not matter).
inline std::vector<uint8_t> writeBlock(const ExifData& exif) {
    OutputBuffer out(false);
    exif.write(out);
    return out.takeBytes();
}

inline ExifData readBlock(const std::vector<uint8_t>& bytes) {
    InputBuffer in(bytes);
    ExifData exif;
    exif.read(in);
    return exif;
}

}  // namespace codec::exif_test
