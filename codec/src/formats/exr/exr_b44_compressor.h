/*
 * Gives B44 and B44A parts a compressor object like the other compressions, so the refusal comes
 * when a block is expanded, not when ExrCompressor::create runs.
 */
#pragma once

#include <cstdint>

#include "formats/exr/exr_compressor.h"

namespace codec {

// B44 and B44A are recognised but not decoded: every block fails.
class InternalExrB44Compressor final : public InternalExrCompressor {
  public:
    InternalExrB44Compressor(const ExrPart& part, int64_t maxScanLineSize, int numScanLines,
                             bool flatFields)
        : InternalExrCompressor(part, maxScanLineSize, numScanLines), flatFields(flatFields) {}

    std::span<const uint8_t> uncompress(InputBuffer& input, int x, int y,
                                        std::optional<int> width = std::nullopt,
                                        std::optional<int> height = std::nullopt) override;
    // A maxScanLineSize of 800 with flatFields set gives "800 true".
    std::string toString() const override {
        return std::to_string(maxScanLineSize) + (flatFields ? " true" : " false");
    }

    // ExrCompressor::create sets it for B44A and clears it for B44.
    bool flatFields;

  private:
};

using ExrB44Compressor = InternalExrB44Compressor;

}  // namespace codec
