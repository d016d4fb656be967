/*
 * Inflates a held ICC profile on demand and judges a profile's colour space from its header.
 */
#include "image/icc_profile.h"

#include <string_view>

#include "util/inflate.h"

namespace codec {

std::string toString(IccProfileCompression c) {
    return c == IccProfileCompression::none ? "IccProfileCompression.none"
                                            : "IccProfileCompression.deflate";
}

const std::vector<uint8_t>* IccProfile::decompressed(size_t maxLength) {
    if (compression_ == IccProfileCompression::deflate) {
        // The members change only after a complete result, so a failure leaves bytes and
        // compression matching.
        InflateResult result = inflateLimited(data_, maxLength);
        if (!result.complete) return nullptr;
        data_ = std::move(result.bytes);
        compression_ = IccProfileCompression::none;
    }
    // Points into this object: it must not outlive the profile.
    return &data_;
}

bool iccProfileSuitsRgbOrGrey(std::span<const uint8_t> profile) {
    constexpr size_t kColourSpaceAt = 16;
    if (profile.size() < kColourSpaceAt + 4) return true;
    // The view covers exactly four bytes, so the space in "RGB " counts.
    const std::string_view space(reinterpret_cast<const char*>(profile.data()) + kColourSpaceAt, 4);
    return space == "RGB " || space == "GRAY";
}

}  // namespace codec
