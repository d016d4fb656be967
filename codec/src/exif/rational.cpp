/*
 * Formats and hashes a fraction by its stored parts, without reducing it.
 */
#include "exif/rational.h"

#include <functional>

namespace codec {

std::string Rational::toString() const {
    return std::to_string(numerator) + "/" + std::to_string(denominator);
}

size_t Rational::hashCode() const {
    const size_t h = std::hash<int64_t>{}(numerator);
    // The shifted copies of h make the order of the parts count.
    return h ^ (std::hash<int64_t>{}(denominator) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

}  // namespace codec
