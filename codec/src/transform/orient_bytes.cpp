/*
 * Copies an oriented view into upright rows, and swaps rows in place for a vertical flip.
 * copyOrientedBytes checks the destination once, then picks a copy loop specialised for the pixel
 * size; the loops use raw pointers and check nothing themselves.
 */
#include "transform/orient_bytes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace codec {

namespace {

// Tile side in pixels; at 4 bytes a pixel, a full tile holds 16 KiB.
constexpr int kTile = 64;

// A size known at compile time lets memcpy become a few plain moves; kBpp 0 means the size is
// given at run time.
template <int kBpp>
void copyPixel(uint8_t* to, const uint8_t* from, int bpp) {
    if constexpr (kBpp > 0) {
        std::memcpy(to, from, kBpp);
    } else {
        std::memcpy(to, from, bpp);
    }
}

template <int kBpp>
void copyOriented(const OrientedSource& src, uint8_t* dst, ptrdiff_t dstStride) {
    const int bpp = kBpp > 0 ? kBpp : src.bpp;
    const uint8_t* data = src.bytes.data();
    if (!src.swapsAxes()) {
        for (int y = 0; y < src.height; ++y) {
            const uint8_t* from = data + src.row(y);
            uint8_t* to = dst + y * dstStride;
            // Pixels that run forwards without gaps allow one copy per row. A left-right mirror
            // has a negative colStep and goes pixel by pixel.
            if (src.colStep == bpp) {
                std::memcpy(to, from, static_cast<size_t>(src.width) * bpp);
                continue;
            }
            for (int x = 0; x < src.width; ++x, from += src.colStep, to += bpp) {
                copyPixel<kBpp>(to, from, bpp);
            }
        }
        return;
    }
    for (int ty = 0; ty < src.height; ty += kTile) {
        // Edge tiles are cut short: a height of 100 gives rows 0-63 and 64-99.
        const int yEnd = std::min(src.height, ty + kTile);
        for (int tx = 0; tx < src.width; tx += kTile) {
            const int xEnd = std::min(src.width, tx + kTile);
            // Within a tile, walk the destination by columns: each step then reads along a
            // stored row.
            for (int x = tx; x < xEnd; ++x) {
                const uint8_t* from = data + src.base + x * src.colStep + ty * src.rowStep;
                uint8_t* to = dst + ty * dstStride + x * bpp;
                for (int y = ty; y < yEnd; ++y, from += src.rowStep, to += dstStride) {
                    copyPixel<kBpp>(to, from, bpp);
                }
            }
        }
    }
}

}  // namespace

void copyOrientedBytes(const OrientedSource& src, std::span<uint8_t> dst, ptrdiff_t dstStride) {
    if (src.width <= 0 || src.height <= 0) return;
    const ptrdiff_t rowBytes = static_cast<ptrdiff_t>(src.width) * src.bpp;
    // A stride below the row size would make rows overlap. The last row needs no padding after it:
    // 3 rows of 9 bytes at stride 12 need 2 * 12 + 9 = 33 bytes.
    if (dstStride < rowBytes ||
        static_cast<size_t>((src.height - 1) * dstStride + rowBytes) > dst.size()) {
        throw std::out_of_range("copyOrientedBytes: destination too small");
    }
    switch (src.bpp) {
        case 1:
            return copyOriented<1>(src, dst.data(), dstStride);
        case 2:
            return copyOriented<2>(src, dst.data(), dstStride);
        case 3:
            return copyOriented<3>(src, dst.data(), dstStride);
        case 4:
            return copyOriented<4>(src, dst.data(), dstStride);
        case 8:
            return copyOriented<8>(src, dst.data(), dstStride);
        default:
            return copyOriented<0>(src, dst.data(), dstStride);
    }
}

void swapRowsBytes(std::span<uint8_t> bytes, size_t stride, int height) {
    if (height < 2 || stride == 0) return;
    // Whole strides are swapped, padding included, so the last row must be complete too.
    if (static_cast<size_t>(height) * stride > bytes.size()) {
        throw std::out_of_range("swapRowsBytes: rows outside the bytes");
    }
    std::vector<uint8_t> tmp(stride);
    // The two indices meet in the middle: with 5 rows, 0 swaps with 4 and 1 with 3, and row 2
    // stays.
    for (int y = 0, z = height - 1; y < z; ++y, --z) {
        uint8_t* a = bytes.data() + y * stride;
        uint8_t* b = bytes.data() + z * stride;
        std::memcpy(tmp.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, tmp.data(), stride);
    }
}

}  // namespace codec
