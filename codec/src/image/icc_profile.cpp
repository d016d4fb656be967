#include "image/icc_profile.h"

#include "util/inflate.h"

namespace codec {

std::string toString(IccProfileCompression c) {
    return c == IccProfileCompression::none ? "IccProfileCompression.none"
                                            : "IccProfileCompression.deflate";
}

const std::vector<uint8_t>* IccProfile::decompressed(size_t maxLength) {
    if (compression_ == IccProfileCompression::deflate) {
        InflateResult result = inflateLimited(data_, maxLength);
        if (!result.complete) return nullptr;
        data_ = std::move(result.bytes);
        compression_ = IccProfileCompression::none;
    }
    return &data_;
}

}  // namespace codec
