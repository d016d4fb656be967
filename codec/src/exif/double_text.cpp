/*
 * Formats a double as text by taking its shortest round-trip digits and exponent from
 * std::to_chars, then placing the decimal point itself according to the magnitude.
 */
#include "exif/double_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace codec {

std::string doubleToText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    // signbit also catches negative zero, which comes out as "-0.0".
    std::string out = std::signbit(value) ? "-" : "";
    const double magnitude = std::fabs(value);
    if (magnitude == 0) return out + "0.0";

    // Shortest round-trip digits in the form d[.ddd]e±x.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const size_t e = scientific.find('e');
    std::string digits;
    for (size_t i = 0; i < e; ++i) {
        if (scientific[i] != '.') digits += scientific[i];
    }
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;  // digits before the decimal point

    // 1500 has digits "15" and n = 4, so two zeros are appended: "1500.0".
    if (k <= n && n <= 21) {
        out += digits + std::string(n - k, '0') + ".0";
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, n) + "." + digits.substr(n);
    } else if (-6 < n && n <= 0) {
        // 0.0015 has digits "15" and n = -2, giving "0." + "00" + "15". The smallest power of ten
        // written this way is 1e-6, where n is -5.
        out += "0." + std::string(-n, '0') + digits;
    } else {
        out += digits.substr(0, 1);
        if (k > 1) out += "." + digits.substr(1);
        out += "e";
        out += exponent < 0 ? "-" : "+";
        out += std::to_string(std::abs(exponent));
    }
    return out;
}

}  // namespace codec
