#pragma once

#include "util/bit_reader.h"

namespace codec {

// Bits least significant first in each byte (the order of lossless WebP streams).
using LsbBitReader = BitReader<false>;

}  // namespace codec
