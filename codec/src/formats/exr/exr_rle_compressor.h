/*
 * Declares the decompressor for run-length blocks, used through the uncompress interface of the
 * common base class.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "formats/exr/exr_compressor.h"

namespace codec {

// Run-length blocks of one line, followed by the byte predictor and interleave.
class InternalExrRleCompressor final : public InternalExrCompressor {
  public:
    // The 1 passed to the base is the number of scan lines per block, which the ZIP class takes as
    // a parameter instead.
    InternalExrRleCompressor(const ExrPart& part, int64_t maxScanLineSize)
        : InternalExrCompressor(part, maxScanLineSize, 1) {}

    std::span<const uint8_t> uncompress(InputBuffer& input, int x, int y,
                                        std::optional<int> width = std::nullopt,
                                        std::optional<int> height = std::nullopt) override;

  private:
    std::vector<uint8_t> expanded_;
    std::vector<uint8_t> result_;
};

using ExrRleCompressor = InternalExrRleCompressor;

}  // namespace codec
