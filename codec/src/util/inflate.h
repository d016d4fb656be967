#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace codec {

struct InflateResult {
    std::vector<uint8_t> bytes;
    bool complete = false;  // the stream ended within the limit
};

// Decompresses a zlib stream (RFC 1950), producing at most maxLength bytes: decoding stops at
// the limit, so a stream that expands further costs no more than the limit. Damaged or
// truncated data throws ImageException.
InflateResult inflateLimited(std::span<const uint8_t> bytes, size_t maxLength);

inline std::vector<uint8_t> inflate(std::span<const uint8_t> bytes, size_t maxLength) {
    return inflateLimited(bytes, maxLength).bytes;
}

}  // namespace codec
