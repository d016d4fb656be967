#include "logic/models/format_bytes.h"

namespace pelmora {

namespace {

// round(n / d) with halves away from zero, in integers.
int64_t divRoundHalfAway(int64_t n, int64_t d) {
    const int64_t q = n / d;
    const int64_t r = n % d;
    if (r == 0) return q;
    const bool neg = (n < 0) != (d < 0);
    const int64_t twice = (r < 0 ? -r : r) * 2;
    const int64_t ad = d < 0 ? -d : d;
    if (twice >= ad) return neg ? q - 1 : q + 1;
    return q;
}

}  // namespace

std::string formatBytes(int64_t bytes, const ByteUnits& units) {
    constexpr int64_t kMb = 1048576;
    constexpr int64_t kKb = 1024;
    const auto unit = [&](std::string_view word) { return std::string(units.space).append(word); };
    if (bytes >= kMb) {
        // Tenths of a megabyte, rounded to nearest with an exact half rounded up. Done in
        // integers so that no binary rounding of the double or the printf's tie rule interferes;
        // bytes / 1048576 is exact in a double, so this is the double's exact value rounded.
        const int64_t tenths = bytes / kMb * 10 + divRoundHalfAway(bytes % kMb * 10, kMb);
        return std::to_string(tenths / 10) + std::string(units.decimalSeparator) +
               std::to_string(tenths % 10) + unit(units.megabytes);
    }
    if (bytes >= kKb) return std::to_string(divRoundHalfAway(bytes, kKb)) + unit(units.kilobytes);
    return std::to_string(bytes) + unit(units.bytes);
}

}  // namespace pelmora
