/*
 * Inflates a zlib block into one buffer, undoes the predictor there in place, and interleaves the
 * bytes into a second buffer.
 */
#include "formats/exr/exr_zip_compressor.h"

#include "formats/exr/exr_unpredict.h"
#include "util/whole_inflate.h"

namespace codec {

std::span<const uint8_t> InternalExrZipCompressor::uncompress(InputBuffer& input, int x, int y,
                                                              std::optional<int> width,
                                                              std::optional<int> height) {
    setBounds(x, y, width, height);
    exrUnpredictAndInterleave(
        inflateWholeLimited(input.toUint8List(), static_cast<size_t>(maxScanLineSize) * lines_,
                            expanded_),
        result_);
    // The span views result_, so the next call on this object overwrites what it shows.
    return result_;
}

}  // namespace codec
