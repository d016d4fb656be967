#include "ui/home_view/row_texts.h"

#include <algorithm>
#include <cmath>

#include "logic/models/format_bytes.h"

namespace pelmora {

int percentOf(double fraction) {
    const double p = std::round(fraction * 100.0);  // halves away from zero
    return static_cast<int>(std::clamp(p, -999.0, 100.0));
}

int savedPercent(int64_t inputBytes, int64_t outputBytes) {
    if (inputBytes == 0) return 0;
    return percentOf(static_cast<double>(inputBytes - outputBytes) /
                     static_cast<double>(inputBytes));
}

std::string rowStatusText(const CompressionOutcome& outcome, const AppStrings& strings) {
    if (outcome.error) {
        if (*outcome.error == "missing") return strings.statusMissing();
        if (*outcome.error == "unsupported") return strings.statusUnsupported();
        return strings.statusFailed();
    }
    // The units as the unit switch spells them, each held to its number by a non-breaking space,
    // so that a wrapped line never starts with a unit; the tenths as the language writes them.
    const std::string b = strings.unitB(), kb = strings.unitKb(), mb = strings.unitMb();
    const std::string separator = strings.decimalSeparator();
    const ByteUnits units{"\u00A0", b, kb, mb, separator};
    std::string text = formatBytes(outcome.inputBytes, units) + " \u2192 " +
                       formatBytes(outcome.outputBytes, units) + " \u00B7 " +
                       strings.savedLine(savedPercent(outcome.inputBytes, outcome.outputBytes)) +
                       " \u00B7 " + strings.qualityUsedLine(outcome.qualityUsed);
    if (outcome.missedTarget) text += " \u00B7 " + strings.targetMissed();
    return text;
}

}  // namespace pelmora
