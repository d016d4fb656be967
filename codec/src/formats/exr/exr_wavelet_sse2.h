#pragma once

#include <cstdint>

namespace codec {

// One of the three finest levels of the inverse wavelet on SSE2 for values side by side
// (ox = 1), with corners `distance` = 1, 2 or 4 columns apart: `blocks` blocks from row[0] and
// below[0] on, block k at columns 2·distance·k and 2·distance·k + distance, each its vertical
// pairs and then its horizontal ones, as the plain level does them; the columns between the
// corners are left as they are. Returns the blocks done (0 in a build without SSE2, or for
// another distance); the caller does the rest.
int64_t waveletLevelSse2(uint16_t* row, uint16_t* below, int64_t blocks, int distance,
                         bool fourteenBits);

}  // namespace codec
