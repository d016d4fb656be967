#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace codec {

// One rational field element. Each part holds a 32-bit value: unsigned in a `rational` field,
// signed in an `sRational` field.
class Rational {
  public:
    Rational(int64_t numerator, int64_t denominator)
        : numerator(numerator), denominator(denominator) {}

    int64_t numerator;
    int64_t denominator;

    // "72/1"; 1/2 and 2/4 are different values.
    std::string toString() const;
    bool operator==(const Rational&) const = default;
    size_t hashCode() const;
};

}  // namespace codec
