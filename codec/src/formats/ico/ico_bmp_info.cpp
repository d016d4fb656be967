/*
 * Works out an icon bitmap's pixel offset from its parsed header fields alone.
 */
#include "formats/ico/ico_bmp_info.h"

namespace codec {

int64_t IcoBmpInfo::pixelOffset() const {
    int64_t masks = 0;
    if (headerSize == kInfoHeaderSize && compression == BmpCompression::bitfields) masks = 12;
    if (headerSize == kInfoHeaderSize && compression == BmpCompression::alphaBitfields) masks = 16;
    // A zero count at 8 bits or fewer means a full table: at 8 bits, 40 + 4 × 256 = 1064.
    const int64_t entries =
        colorCount != 0 || bitsPerPixel > 8 ? int64_t{colorCount} : int64_t{1} << bitsPerPixel;
    return int64_t{headerSize} + masks + 4 * entries;
}

}  // namespace codec
