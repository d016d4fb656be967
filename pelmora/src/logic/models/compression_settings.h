#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pelmora {

enum class CompressionMode { quality, targetSize };
enum class SizeUnit { kb, mb };

std::string toString(CompressionMode mode);
std::string toString(SizeUnit unit);

// Bytes per unit: 1024 for kb, 1048576 for mb.
int64_t unitBytes(SizeUnit unit);

// `value` brought into the target range of `unit`: at least 10 KB in bytes (10 in kb, 1 in mb),
// at most 100000 in either unit.
int clampTargetValue(int64_t value, SizeUnit unit);

// The settings of one run, copied into every background worker. The job controller keeps the
// ranges (quality 10..95, targetValue as clampTargetValue gives it, maxDimension >= 0); the record
// checks nothing.
struct CompressionSettings {
    CompressionMode mode = CompressionMode::quality;
    int quality = 80;
    int targetValue = 300;
    SizeUnit unit = SizeUnit::kb;
    int maxDimension = 0;

    // The target size in bytes, in 64 bits (at most 100000 * 1048576).
    int64_t targetBytes() const { return static_cast<int64_t>(targetValue) * unitBytes(unit); }

    // The fields to replace; an absent one keeps its value.
    struct Changes {
        std::optional<CompressionMode> mode = std::nullopt;
        std::optional<int> quality = std::nullopt;
        std::optional<int> targetValue = std::nullopt;
        std::optional<SizeUnit> unit = std::nullopt;
        std::optional<int> maxDimension = std::nullopt;
    };
    CompressionSettings copyWith(const Changes& c) const {
        CompressionSettings s = *this;
        if (c.mode) s.mode = *c.mode;
        if (c.quality) s.quality = *c.quality;
        if (c.targetValue) s.targetValue = *c.targetValue;
        if (c.unit) s.unit = *c.unit;
        if (c.maxDimension) s.maxDimension = *c.maxDimension;
        return s;
    }

    friend bool operator==(const CompressionSettings&, const CompressionSettings&) = default;
};

}  // namespace pelmora
