/*
 * Enforces byte limits, either on a single size or on a running total; a limit below 1 means no
 * limit.
 */
#include "formats/decode_limits.h"

#include <limits>
#include <string>

#include "util/image_exception.h"

namespace codec {

void checkBytes(int64_t bytes, int64_t maxBytes, std::string_view what) {
    // Under an active limit a negative count fails too, reported as "too many".
    if (maxBytes < 1 || (bytes >= 0 && bytes <= maxBytes)) return;
    throw ImageException(std::string(what) + " of " +
                         (bytes < 0 ? std::string("too many") : std::to_string(bytes)) +
                         " bytes exceed the maximum of " + std::to_string(maxBytes) + " bytes");
}

void ByteBudget::add(int64_t bytes) {
    int64_t sum = 0;
    const bool wrapped = bytes < 0 || __builtin_add_overflow(total, bytes, &sum);
    // After a wrap the total stays at the largest value, so remaining() gives 0 under a limit.
    total = wrapped ? std::numeric_limits<int64_t>::max() : sum;
    if (maxBytes >= 1 && (wrapped || total > maxBytes)) {
        throw ImageException(label + " exceed the maximum of " + std::to_string(maxBytes) +
                             " bytes");
    }
}

int64_t ByteBudget::remaining() const {
    if (maxBytes < 1) return std::numeric_limits<int64_t>::max();
    return total >= maxBytes ? 0 : maxBytes - total;
}

}  // namespace codec
