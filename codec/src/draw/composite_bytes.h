#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace codec {

// The layout of an 8-bit image without palette: rows of `stride` bytes of `width` pixels of
// `channels` bytes.
struct ByteLayout {
    int width = 0;
    int height = 0;
    int channels = 0;
    ptrdiff_t stride = 0;
};

// The `alpha` blend of 8-bit pixels, with exactly the arithmetic of drawing one pixel at a time
// through the pixel interface: destination pixel (dstX + j, dstY + i) takes source pixel
// (xs[j], ys[i]) over itself. Destination pixels outside the destination are skipped; source
// positions must lie inside the source (std::out_of_range otherwise). `src` is only read.
void alphaCompositeBytes(std::span<const uint8_t> src, const ByteLayout& srcLayout,
                         std::span<const int> xs, std::span<const int> ys, std::span<uint8_t> dst,
                         const ByteLayout& dstLayout, int dstX, int dstY);

}  // namespace codec
