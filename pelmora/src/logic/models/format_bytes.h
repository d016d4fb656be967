#pragma once

#include <cstdint>
#include <string>

namespace pelmora {

// A byte count as "N B", "N KB" or "N.N MB", with fixed English units, "." as the decimal
// point and no digit grouping.
std::string formatBytes(int64_t bytes);

}  // namespace pelmora
