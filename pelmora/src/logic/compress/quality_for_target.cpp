/*
 * Bisects the quality range, calling sizeAt at most eight times: once for the lowest quality, then
 * up to seven times for the 86 candidates.
 */
#include "logic/compress/quality_for_target.h"

namespace pelmora {

std::optional<int> qualityForTarget(const std::function<int64_t(int)>& sizeAt,
                                    int64_t targetBytes) {
    if (sizeAt(kMinSearchQuality) > targetBytes) return std::nullopt;
    int lo = kMinSearchQuality;
    int hi = kMaxSearchQuality;
    // Already known to fit from the check above.
    int best = kMinSearchQuality;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (sizeAt(mid) > targetBytes) {
            hi = mid - 1;
        } else {
            best = mid;
            lo = mid + 1;
        }
    }
    return best;
}

}  // namespace pelmora
