#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "image/image_data.h"

namespace codec {

// How the samples of one source row are laid out.
struct RowFormat {
    int bitDepth = 8;       // 1, 2, 4, 8 or 16 bits per sample
    int channels = 1;       // samples per source pixel
    bool bigEndian = true;  // byte order of 16-bit samples
    // A colour key (grey in [0], or red, green, blue): 1- or 3-channel pixels of 8 or 16 bits go
    // to 4 image channels, with alpha 0 where the pixel equals the key and the maximum elsewhere.
    std::optional<std::array<uint16_t, 3>> key{};
};

// Where the pixels of source row j go: columns x0, x0 + dx, x0 + 2dx, ... of image row
// y0 + j * dy. A negative dx writes right to left, a negative dy bottom up.
struct RowPlacement {
    int64_t x0 = 0;
    int64_t dx = 1;
    int64_t y0 = 0;
    int64_t dy = 1;
};

// Stores decoded rows of samples into an image's storage. Depths 8 and 16 write the storage's
// elements (uint8 or uint16) directly; depths 1, 2 and 4 (one channel: a grey sample or a
// palette index) pack each sample into the storage's bits, most significant first, as the pixel
// cursor does. The storage's channels equal the row's, or are 4 for a keyed 1- or 3-channel row.
class RowWriter {
  public:
    RowWriter(ImageData& data, const RowFormat& format);

    // `count` pixels of `row` to columns x0, x0 + dx, ... of image row y. Anything outside the
    // image throws std::out_of_range.
    void write(const uint8_t* row, int64_t y, int64_t x0, int64_t dx, int64_t count);
    void write(const uint8_t* row, int64_t j, int64_t count, const RowPlacement& at) {
        write(row, at.y0 + j * at.dy, at.x0, at.dx, count);
    }

  private:
    void writeSubByte(const uint8_t* row, uint8_t* dst, int64_t x0, int64_t dx,
                      int64_t count) const;
    void write8(const uint8_t* row, uint8_t* dst, int64_t x0, int64_t dx, int64_t count) const;
    void write16(const uint8_t* row, uint8_t* dst, int64_t x0, int64_t dx, int64_t count) const;

    ImageData& data_;
    int bitDepth_;
    int channels_;
    int imageChannels_;
    bool bigEndian_;
    bool keyed_;
    std::array<uint16_t, 3> key_{};
};

}  // namespace codec
