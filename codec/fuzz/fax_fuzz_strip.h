#pragma once

// A part for the fax fuzz targets: the input's first two bytes give the row width (1 to 4096,
// little-endian, less 1), the third the row count (1 to 256), the fourth the options (bit 0 the
// fill order 2, bits 1 and 2 the T.4 bits of two-dimensional rows and fill bits); the rest is
// the strip. Every outcome must be rows or an ImageException, never a crash, hang or overrun,
// and no black pixel may land in the padding bits after a row's end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "formats/tiff/tiff_fax_decoder.h"
#include "util/image_exception.h"

namespace codec::fuzz {

inline void fuzzFaxStrip(FaxCoding coding, const uint8_t* data, size_t size) {
    if (size < 4) return;
    const int64_t width = (data[0] | (data[1] << 8)) % 4096 + 1;
    const int64_t height = data[2] + 1;
    const int64_t fillOrder = (data[3] & 1) ? 2 : 1;
    const int64_t t4Options = ((data[3] >> 1) & 1) | (((data[3] >> 2) & 1) << 2);
    const std::span<const uint8_t> strip(data + 4, size - 4);
    const int64_t stride = (width + 7) / 8;
    std::vector<uint8_t> rows(static_cast<size_t>(stride * height), 0);
    TiffFaxDecoder fax(fillOrder, width);
    try {
        switch (coding) {
            case FaxCoding::modifiedHuffman:
                fax.decode1D(rows, strip, height);
                break;
            case FaxCoding::t4:
                fax.decode2D(rows, strip, height, t4Options);
                break;
            case FaxCoding::t6:
                fax.decodeT6(rows, strip, height, 0);
                break;
        }
    } catch (const ImageException&) {
    }
    if (width % 8 == 0) return;
    const auto padding = static_cast<uint8_t>(0xFFu >> (width % 8));
    for (int64_t r = 0; r < height; ++r) {
        if ((rows[static_cast<size_t>(r * stride + stride - 1)] & padding) != 0) std::abort();
    }
}

}  // namespace codec::fuzz
