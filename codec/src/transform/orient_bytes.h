#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "transform/oriented_source.h"

namespace codec {

// Copies the upright view `src` (src.width x src.height pixels of src.bpp bytes) into `dst`, rows
// of `dstStride` bytes: a quarter turn, half turn, mirror, transpose or transverse of the stored
// frame, by the orientation the view was made with. Views that swap the axes are copied in
// tiles so that neither side is walked across rows one pixel at a time.
void copyOrientedBytes(const OrientedSource& src, std::span<uint8_t> dst, ptrdiff_t dstStride);

// Mirrors `height` rows of `stride` bytes top to bottom, in place.
void swapRowsBytes(std::span<uint8_t> bytes, size_t stride, int height);

}  // namespace codec
