#pragma once

#include <cstdint>
#include <vector>

#include "util/input_buffer.h"

namespace codec {

// A layer's blending ranges: the composite grey ranges (skipped), then one source and one
// destination range per channel.
class PsdBlendingRanges {
  public:
    explicit PsdBlendingRanges(InputBuffer input);

    std::vector<uint16_t> sourceBlack;
    std::vector<uint16_t> sourceWhite;
    std::vector<uint16_t> destBlack;
    std::vector<uint16_t> destWhite;
};

}  // namespace codec
