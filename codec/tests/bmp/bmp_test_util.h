#pragma once

// Builds small bitmap files in memory for the BMP and ICO decoders' tests.

#include <cstdint>
#include <vector>

namespace codec::testing {

using Bytes = std::vector<uint8_t>;

inline void putLe(Bytes& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct DibHeader {
    uint32_t headerSize = 40;
    int32_t width = 1;
    int32_t height = 1;
    uint32_t bitsPerPixel = 24;
    uint32_t compression = 0;
    uint32_t colorCount = 0;
    uint32_t imageSize = 0;  // the header's count of pixel bytes (0 for uncompressed)
    uint32_t planes = 1;
    // Written after a header above 40 bytes, or after a 40-byte one when `withMasks`.
    std::vector<uint32_t> masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    bool withMasks = false;
};

// The bitmap header (padded with zeros to its size), masks and colour table (blue, green, red,
// 0 per entry; 3 bytes per entry for the 12-byte header).
inline Bytes dib(const DibHeader& h, const std::vector<uint32_t>& palette = {}) {
    Bytes out;
    putLe(out, h.headerSize, 4);
    if (h.headerSize == 12) {
        putLe(out, static_cast<uint32_t>(h.width), 2);
        putLe(out, static_cast<uint32_t>(h.height), 2);
        putLe(out, h.planes, 2);
        putLe(out, h.bitsPerPixel, 2);
    } else {
        putLe(out, static_cast<uint32_t>(h.width), 4);
        putLe(out, static_cast<uint32_t>(h.height), 4);
        putLe(out, h.planes, 2);
        putLe(out, h.bitsPerPixel, 2);
        putLe(out, h.compression, 4);
        putLe(out, h.imageSize, 4);
        putLe(out, 2835, 4);
        putLe(out, 2835, 4);
        putLe(out, h.colorCount, 4);
        putLe(out, 0, 4);  // important colours
        if (h.headerSize > 40 || h.withMasks) {
            const size_t count = h.headerSize > 40 ? 4 : h.masks.size();
            for (size_t i = 0; i < count && i < h.masks.size(); ++i) putLe(out, h.masks[i], 4);
        }
        while (out.size() < h.headerSize) out.push_back(0);
    }
    for (uint32_t c : palette) putLe(out, c, h.headerSize == 12 ? 3 : 4);
    return out;
}

// "BM", the file size, reserved, the pixel offset, then the bitmap header, table and pixels.
inline Bytes bmpFile(const DibHeader& h, const std::vector<uint32_t>& palette, const Bytes& pixels,
                     int64_t imageOffset = -1) {
    const Bytes header = dib(h, palette);
    Bytes out = {'B', 'M'};
    putLe(out, static_cast<uint32_t>(14 + header.size() + pixels.size()), 4);
    putLe(out, 0, 4);
    putLe(out, static_cast<uint32_t>(imageOffset >= 0 ? imageOffset : 14 + header.size()), 4);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

}  // namespace codec::testing
