#pragma once

#include <string>

namespace codec {

// The shortest decimal that reads back as the same double: integral values end in ".0"
// (1.0), magnitudes from 1e21 up and below 1e-6 use exponent form (1e+21, 1.5e-7), and the
// special values are "NaN", "Infinity" and "-Infinity".
std::string doubleToText(double value);

}  // namespace codec
