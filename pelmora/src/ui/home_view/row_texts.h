#pragma once

#include <cstdint>
#include <string>

#include "l10n/app_strings.h"
#include "logic/models/compression_outcome.h"

namespace pelmora {

// A whole percent: value * 100 rounded to the nearest integer (halves away from zero) and
// clamped to -999..100.
int percentOf(double fraction);

// The saving of one file in percent: 0 for an empty input.
int savedPercent(int64_t inputBytes, int64_t outputBytes);

// The status line of a result row: "12 KB → 8 KB · saved 33% · quality 80" and, when the
// target was missed, " · target not reached", in the language's words, units and decimal
// separator ("1,1 MB" in German); for a failure the status word of its error.
std::string rowStatusText(const CompressionOutcome& outcome, const AppStrings& strings);

}  // namespace pelmora
