#pragma once

#include <cstddef>
#include <cstdint>

#include "image/image_data.h"

namespace codec {

// Stores unfiltered PNG rows into an image's storage. A row's pixels go to columns x0, x0 + dx,
// x0 + 2dx, ... of image row y (x0 = 0 and dx = 1 outside Adam7).
//
// Bit depths 8 and 16 write the storage's elements directly: equal channel counts copy (16-bit
// samples from big-endian pairs); a truecolour key (3 PNG channels into 4) or a 16-bit grey key
// (1 into 4) adds alpha 0 where the sample equals the key, else the maximum. Depths 1, 2 and 4
// (one channel: a grey sample or a palette index) pack each sample into the storage's bits as
// the pixel cursor would, most significant bits first.
class PngRowWriter {
  public:
    // `pngChannels` per PNG pixel; keys are used only when hasKey.
    PngRowWriter(ImageData& data, int bitDepth, int pngChannels, bool hasKey,
                 const uint16_t key[3]);

    void write(const uint8_t* row, int64_t y, int64_t x0, int64_t dx, int64_t count);

  private:
    void writeSubByte(const uint8_t* row, uint8_t* dst, int64_t x0, int64_t dx,
                      int64_t count) const;

    ImageData& data_;
    int bitDepth_;
    int pngChannels_;
    int imageChannels_;
    uint16_t key_[3] = {0, 0, 0};
};

}  // namespace codec
