#pragma once

#include <string>

namespace pelmora {

// Plain decimal digits, "-" for negatives, no grouping.
inline std::string number(int value) {
    return std::to_string(value);
}

// A percentage in the languages that put a space before "%": a non-breaking one, so that a
// wrapped line never starts with the sign.
inline std::string spacedPercent(int value) {
    return number(value) + "\u00A0%";
}

// The Czech, Polish and Russian word form for a count: "one" when it ends in 1 but not 11,
// "few" when it ends in 2 to 4 but not 12 to 14, else "many".
inline const char* slavicPluralForm(int count, const char* one, const char* few, const char* many) {
    const long long n = count < 0 ? -static_cast<long long>(count) : count;
    const long long r10 = n % 10;
    const long long r100 = n % 100;
    if (r10 == 1 && r100 != 11) return one;
    if (r10 >= 2 && r10 <= 4 && (r100 < 12 || r100 > 14)) return few;
    return many;
}

}  // namespace pelmora
