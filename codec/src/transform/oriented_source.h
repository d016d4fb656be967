#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace codec {

// A read view of one frame's pixel bytes in the upright coordinate system of an EXIF
// orientation, so that resizing and rotation can read a turned or mirrored frame without
// turning it first. The byte offset of upright pixel (x, y) is base + x * colStep + y * rowStep.
class OrientedSource {
  public:
    // `bytes` holds `storedHeight` rows of `stride` bytes of `storedWidth` pixels of `bpp`
    // bytes each. Orientations outside 2..8 read the frame as stored. Throws std::out_of_range
    // when the pixels described do not lie inside `bytes`, so no kernel reading through the view
    // can leave them.
    OrientedSource(std::span<const uint8_t> bytes, int storedWidth, int storedHeight,
                   ptrdiff_t stride, int bpp, int orientation);

    std::span<const uint8_t> bytes;
    int bpp = 0;
    int width = 0;   // upright width
    int height = 0;  // upright height
    ptrdiff_t base = 0;
    ptrdiff_t colStep = 0;
    ptrdiff_t rowStep = 0;

    ptrdiff_t row(int y) const { return base + y * rowStep; }
    // Orientations 5 to 8 swap the axes: an upright row is a stored column.
    bool swapsAxes() const { return swapsAxes_; }

  private:
    bool swapsAxes_ = false;
};

}  // namespace codec
