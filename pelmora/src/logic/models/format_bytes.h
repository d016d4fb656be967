#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelmora {

// The words of the three units, what stands between a number and its word, and what stands
// between the whole megabytes and the tenths.
struct ByteUnits {
    std::string_view space;
    std::string_view bytes;
    std::string_view kilobytes;
    std::string_view megabytes;
    std::string_view decimalSeparator = ".";
};

inline constexpr ByteUnits kEnglishByteUnits{" ", "B", "KB", "MB"};

// A byte count as "N B", "N KB" or "N.N MB" in the given words and decimal separator, with no
// digit grouping.
std::string formatBytes(int64_t bytes, const ByteUnits& units = kEnglishByteUnits);

}  // namespace pelmora
