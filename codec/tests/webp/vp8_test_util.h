#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/decode_limits.h"
#include "formats/webp/vp8.h"
#include "support/reference_files.h"

namespace codec::test {

using Bytes = std::vector<uint8_t>;

// The payload of the "VP8 " chunk of a simple RIFF file, with the payload of its ALPH chunk when
// it has one; nothing when there is no "VP8 " chunk.
struct LossyChunks {
    Bytes vp8;
    std::optional<Bytes> alph;
};
std::optional<LossyChunks> lossyChunks(const Bytes& file);

// A RIFF file holding one "VP8 " chunk with the payload.
Bytes wrapVp8(const Bytes& payload);

// VP8::decodePlanes on the chunks, run inside the decode guard.
std::optional<VP8Planes> decodeLossy(const LossyChunks& chunks,
                                     int64_t maxPixels = DecodeLimits::defaultMaxPixels);

}  // namespace codec::test
