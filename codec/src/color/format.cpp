/*
 * Converts channel values between formats by scaling between their ranges. The double version
 * settles uint1 and the float formats itself and hands the remaining integer pairs to the integer
 * version, which widens by multiplying and narrows by shifting.
 */
#include "color/format.h"

#include <cmath>

namespace codec {

std::string toString(Format f) {
    // Indexed by the enum value, so the names must stay in the order of Format.
    static constexpr std::array<const char*, kFormatCount> names = {
        "uint1", "uint2", "uint4", "uint8",   "uint16",  "uint32",
        "int8",  "int16", "int32", "float16", "float32", "float64"};
    return std::string("Format.") + names[formatIndex(f)];
}

int64_t convertFormatValueInt(int64_t value, Format from, Format to) {
    if (from == to) return value;
    if (to == Format::uint1) return value != 0 ? 1 : 0;
    // A set bit means full scale, so 1 becomes 255 in uint8 and 127 in int8.
    if (from == Format::uint1) return value == 0 ? 0 : formatMaxValue(to);
    if (isSignedFormat(from) && !isSignedFormat(to) && value <= 0) return 0;
    const int fromBits = formatValueBits(from);
    const int toBits = formatValueBits(to);
    // Narrowing keeps the top value bits: uint16 0x1234 becomes uint8 0x12.
    int64_t result;
    if (toBits > fromBits) {
        // uint2 to uint8 multiplies by 255 / 3 = 85, so 2 becomes 170. From int8 to int16 the
        // factor is 258, and -128 gives -33024, which the clamp below raises to -32768.
        result = value * (formatMaxValue(to) / formatMaxValue(from));
    } else {
        // Arithmetic right shift of a signed 64-bit value is defined in C++20.
        result = value >> (fromBits - toBits);
    }
    // Only -128 and -32768 (and -2^31) can widen below the target's range.
    if (result < formatMinValue(to)) result = formatMinValue(to);
    return result;
}

double convertFormatValue(double value, Format from, Format to) {
    if (from == to) return value;
    if (to == Format::uint1) return value != 0 ? 1 : 0;  // NaN != 0 holds: NaN gives 1
    if (from == Format::uint1) {
        return value == 0 ? 0.0 : static_cast<double>(formatMaxValue(to));
    }
    if (isFloatFormat(from)) {
        if (isFloatFormat(to)) return value;
        // NaN fails both comparisons of the clamps below and would pass through them, so it is
        // settled first.
        if (std::isnan(value)) return 0;
        if (!isSignedFormat(to)) {
            const double v = value < 0 ? 0 : (value > 1 ? 1 : value);
            return std::trunc(v * static_cast<double>(formatMaxValue(to)));
        }
        const double v = value < -1 ? -1 : (value > 1 ? 1 : value);
        // Negative values scale by one more than the maximum, so for int8 -1 reaches -128 while 1
        // reaches 127.
        const double scale = v < 0 ? static_cast<double>(formatMaxValue(to) + 1)
                                   : static_cast<double>(formatMaxValue(to));
        return std::trunc(v * scale);
    }
    if (isFloatFormat(to)) return value / static_cast<double>(formatMaxValue(from));
    return static_cast<double>(convertFormatValueInt(static_cast<int64_t>(value), from, to));
}

}  // namespace codec
