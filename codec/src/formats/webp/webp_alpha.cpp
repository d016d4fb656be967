/*
 * Decodes a WebP alpha plane in bands of rows. The constructor splits the header byte and, for
 * compressed data, sets up the VP8L decoder; decode then fills a band of the full-size output and
 * undoes the filter there. A header the constructor turns down raises no error at that point, but
 * makes decode return false.
 */
#include "formats/webp/webp_alpha.h"

#include <cstring>

#include "formats/webp/webp_filters.h"

namespace codec {

WebPAlpha::WebPAlpha(const InputBuffer& in, int width, int height)
    : input(in), width(width), height(height) {
    const uint8_t b = input.readByte();
    method = b & 3;
    filter = (b >> 2) & 3;
    preProcessing = (b >> 4) & 3;
    rsrv = (b >> 6) & 3;
    if (method > 1 || preProcessing > 1 || rsrv != 0) return;
    if (method == 0) {
        // Raw data too short for the plane is marked through rsrv, which decode checks before it
        // copies. The 64-bit product keeps large sizes from overflowing.
        if (input.length() < int64_t{width} * height) rsrv = 1;
        return;
    }
    info_.width = width;
    info_.height = height;
    vp8l_ = std::make_unique<VP8L>(input, info_);
    vp8l_->decodeImageStream(width, height);
    use8b = vp8l_->hasOnlyColorIndexing() && vp8l_->is8bOptimizable();
    if (use8b) {
        vp8l_->allocateInternalBuffers8b();
    } else {
        vp8l_->allocateInternalBuffers32b(width);
    }
}

bool WebPAlpha::decode(int row, int numRows, std::span<uint8_t> output) {
    if (method > 1 || filter >= 4 || preProcessing > 1 || rsrv != 0) return false;
    // A band outside the plane, or a plane too small, would write out of bounds.
    if (width < 1 || height < 1 || row < 0 || numRows < 0 || row + numRows > height ||
        output.size() < static_cast<size_t>(width) * height) {
        return false;
    }
    const size_t begin = static_cast<size_t>(row) * width;
    const size_t count = static_cast<size_t>(numRows) * width;
    if (method == 0) {
        const std::span<const uint8_t> raw = input.toList(input.length());
        std::memcpy(output.data() + begin, raw.data() + begin, count);
    } else {
        vp8l_->setAlphaOutput(output.data());
        // The decoder is given the row to stop before, not the band's height.
        const bool ok = use8b ? vp8l_->decodeAlphaData8b(row + numRows)
                              : vp8l_->decodeAlphaData32b(row + numRows);
        if (!ok) return false;
    }
    // Runs after the band is filled, because it works on those bytes in place; filter 0 leaves
    // them as they are.
    if (filter != 0)
        WebPFilters::unfilters[filter](width, height, width, row, numRows, output.data());
    if (row + numRows >= height) isAlphaDecoded = true;
    return true;
}

}  // namespace codec
