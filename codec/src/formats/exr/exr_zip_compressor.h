#pragma once

#include <cstdint>
#include <vector>

#include "formats/exr/exr_compressor.h"

namespace codec {

// zlib blocks of one line (zips) or sixteen (zip), followed by the byte predictor and
// interleave.
class InternalExrZipCompressor final : public InternalExrCompressor {
  public:
    InternalExrZipCompressor(const ExrPart& part, int64_t maxScanLineSize, int numScanLines)
        : InternalExrCompressor(part, maxScanLineSize, numScanLines) {}

    std::span<const uint8_t> uncompress(InputBuffer& input, int x, int y,
                                        std::optional<int> width = std::nullopt,
                                        std::optional<int> height = std::nullopt) override;

  private:
    std::vector<uint8_t> result_;
    std::vector<uint8_t> expanded_;  // the inflated block, its memory kept for the next
};

using ExrZipCompressor = InternalExrZipCompressor;

}  // namespace codec
