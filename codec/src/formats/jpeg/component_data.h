#pragma once

#include <cstdint>
#include <vector>

#include "util/uninitialised_allocator.h"

namespace codec {

// The reconstructed samples of one component: a run of sample lines with a common stride,
// either the whole component (full decode) or one MCU row of it (streaming), and the shifts
// that replicate it to the frame's size (output column x reads sample x >> hShift, output row y
// reads line y >> vShift).
struct ComponentData {
    // Owned lines of a full decode, not zero-filled: the inverse transform writes every byte.
    std::vector<uint8_t, UninitialisedAllocator<uint8_t>> storage;
    uint8_t* lines = nullptr;  // line firstLine
    int64_t stride = 0;        // bytes per line (blocksPerLine × 8)
    int firstLine = 0;         // the component line that `lines` holds first
    int lineCount = 0;         // lines held
    int hShift = 0;
    int vShift = 0;

    const uint8_t* line(int y) const { return lines + (y - firstLine) * stride; }
};

}  // namespace codec
