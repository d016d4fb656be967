#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace codec {

// Channel formats; the order is the index that conversions dispatch on.
enum class Format : uint8_t {
    uint1,
    uint2,
    uint4,
    uint8,
    uint16,
    uint32,
    int8,
    int16,
    int32,
    float16,
    float32,
    float64,
};

inline constexpr int kFormatCount = 12;

// Bits per channel of each format.
inline constexpr std::array<int, kFormatCount> kFormatSize = {1, 2,  4,  8,  16, 32,
                                                              8, 16, 32, 16, 32, 64};

// Largest channel value of each format; the float formats count as 1.
inline constexpr std::array<int64_t, kFormatCount> kFormatMaxValue = {
    1, 3, 15, 255, 65535, 4294967295LL, 127, 32767, 2147483647LL, 1, 1, 1};

// Smallest channel value of the integer formats (0 for unsigned, and 0 for floats).
inline constexpr std::array<int64_t, kFormatCount> kFormatMinValue = {
    0, 0, 0, 0, 0, 0, -128, -32768, -2147483648LL, 0, 0, 0};

// Value bits: the sign bit of the signed formats does not count.
inline constexpr std::array<int, kFormatCount> kFormatValueBits = {1, 2,  4,  8,  16, 32,
                                                                   7, 15, 31, 16, 32, 64};

constexpr int formatIndex(Format f) {
    return static_cast<int>(f);
}
constexpr int formatSize(Format f) {
    return kFormatSize[formatIndex(f)];
}
constexpr int64_t formatMaxValue(Format f) {
    return kFormatMaxValue[formatIndex(f)];
}
constexpr int64_t formatMinValue(Format f) {
    return kFormatMinValue[formatIndex(f)];
}
constexpr int formatValueBits(Format f) {
    return kFormatValueBits[formatIndex(f)];
}

constexpr bool isFloatFormat(Format f) {
    return f == Format::float16 || f == Format::float32 || f == Format::float64;
}
constexpr bool isSignedFormat(Format f) {
    return f == Format::int8 || f == Format::int16 || f == Format::int32;
}
constexpr bool isIntegerFormat(Format f) {
    return !isFloatFormat(f);
}

// "Format.uint8" and so on.
std::string toString(Format f);

// One channel value of format `from` expressed in format `to`. Integer results are exact
// (every value fits a double's 53-bit mantissa). NaN has no integer value and becomes 0
// (1 for uint1, NaN for float targets). Widening the most negative signed values clamps to
// the target's minimum instead of leaving the range.
double convertFormatValue(double value, Format from, Format to);

// The integer-to-integer case on integers, for loops that never see floats.
int64_t convertFormatValueInt(int64_t value, Format from, Format to);

}  // namespace codec
