#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace pelmora {

inline constexpr int kMinSearchQuality = 10;
inline constexpr int kMaxSearchQuality = 95;

// The highest quality from 10 to 95 whose size is not above targetBytes, by binary search
// (sizes taken as growing with the quality); absent when even quality 10 is too large.
std::optional<int> qualityForTarget(const std::function<int64_t(int)>& sizeAt, int64_t targetBytes);

}  // namespace pelmora
