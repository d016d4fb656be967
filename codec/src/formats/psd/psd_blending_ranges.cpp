/*
 * Splits the ranges into four parallel vectors, where one index means one channel.
 */
#include "formats/psd/psd_blending_ranges.h"

namespace codec {

PsdBlendingRanges::PsdBlendingRanges(InputBuffer input) {
    for (int i = 0; i < 4; ++i) input.readUint16();  // composite grey ranges
    // Counted after the grey ranges are read: 40 bytes leave 32, so 4 entries. A remainder under 8
    // bytes is ignored.
    const int64_t n = input.length() / 8;
    for (int64_t i = 0; i < n; ++i) {
        sourceBlack.push_back(static_cast<uint16_t>(input.readUint16()));
        sourceWhite.push_back(static_cast<uint16_t>(input.readUint16()));
        destBlack.push_back(static_cast<uint16_t>(input.readUint16()));
        destWhite.push_back(static_cast<uint16_t>(input.readUint16()));
    }
}

}  // namespace codec
