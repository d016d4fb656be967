#pragma once

#include <cstdint>
#include <vector>

#include "formats/exr/exr_compressor.h"

namespace codec {

// zlib blocks of sixteen lines whose samples are stored as byte planes of differences (floats
// cut to 24 bits).
class InternalExrPxr24Compressor final : public InternalExrCompressor {
  public:
    InternalExrPxr24Compressor(const ExrPart& part, int64_t maxScanLineSize, int numScanLines)
        : InternalExrCompressor(part, maxScanLineSize, numScanLines) {}

    std::span<const uint8_t> uncompress(InputBuffer& input, int x, int y,
                                        std::optional<int> width = std::nullopt,
                                        std::optional<int> height = std::nullopt) override;

  private:
    std::vector<uint8_t> output_;
    std::vector<uint8_t> planes_;  // the inflated block, its memory kept for the next
};

using ExrPxr24Compressor = InternalExrPxr24Compressor;

}  // namespace codec
