/*
 * Gives the setting enums their text and byte factors, and bounds a target value by its unit.
 */
#include "logic/models/compression_settings.h"

#include <algorithm>

namespace pelmora {

std::string toString(CompressionMode mode) {
    return mode == CompressionMode::quality ? "CompressionMode.quality"
                                            : "CompressionMode.targetSize";
}

std::string toString(SizeUnit unit) {
    return unit == SizeUnit::kb ? "SizeUnit.kb" : "SizeUnit.mb";
}

int64_t unitBytes(SizeUnit unit) {
    return unit == SizeUnit::kb ? 1024 : 1048576;
}

int clampTargetValue(int64_t value, SizeUnit unit) {
    constexpr int64_t kSmallestTargetBytes = 10 * 1024;
    // Rounds up: for mb, (10240 + 1048575) / 1048576 = 1, where plain division would allow 0.
    const int64_t smallest = (kSmallestTargetBytes + unitBytes(unit) - 1) / unitBytes(unit);
    return static_cast<int>(std::clamp<int64_t>(value, smallest, 100000));
}

}  // namespace pelmora
