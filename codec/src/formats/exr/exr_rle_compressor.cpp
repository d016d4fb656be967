/*
 * Expands the runs of an RLE block into expanded_, then has exrUnpredictAndInterleave produce the
 * final bytes in result_, which the returned span views.
 */
#include "formats/exr/exr_rle_compressor.h"

#include <algorithm>
#include <stdexcept>

#include "formats/exr/exr_unpredict.h"

namespace codec {

std::span<const uint8_t> InternalExrRleCompressor::uncompress(InputBuffer& input, int x, int y,
                                                              std::optional<int> width,
                                                              std::optional<int> height) {
    setBounds(x, y, width, height);
    const std::span<const uint8_t> in = input.toUint8List();
    expanded_.clear();
    expanded_.reserve(in.size() * 2);
    size_t p = 0;
    while (p < in.size()) {
        // A negative count copies that many bytes as they are; otherwise the next byte is repeated
        // count + 1 times. So FE 05 06 gives 05 06, and 03 09 gives 09 four times.
        const auto count = static_cast<int8_t>(in[p++]);
        const size_t n = count < 0 ? static_cast<size_t>(-count) : 1;
        if (n > in.size() - p) throw std::out_of_range("RLE run past the end of its block");
        if (count < 0) {
            expanded_.insert(expanded_.end(), in.begin() + static_cast<std::ptrdiff_t>(p),
                             in.begin() + static_cast<std::ptrdiff_t>(p + n));
        } else {
            expanded_.insert(expanded_.end(), static_cast<size_t>(count) + 1, in[p]);
        }
        p += n;
    }
    exrUnpredictAndInterleave(expanded_, result_);
    return result_;
}

}  // namespace codec
