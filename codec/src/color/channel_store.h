#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

#include "color/format.h"
#include "util/float16.h"

namespace codec {

// The element type that holds one channel of each format in typed storage. The sub-byte
// formats are packed into bytes; half floats are kept as their 16-bit patterns.
template <Format F>
struct FormatTraits {
    using Element =
        std::tuple_element_t<static_cast<size_t>(F),
                             std::tuple<uint8_t, uint8_t, uint8_t, uint8_t, uint16_t, uint32_t,
                                        int8_t, int16_t, int32_t, uint16_t, float, double>>;
};

template <Format F>
using FormatElement = typename FormatTraits<F>::Element;

template <Format F>
using FormatTag = std::integral_constant<Format, F>;

constexpr bool isSubByteFormat(Format f) {
    return f == Format::uint1 || f == Format::uint2 || f == Format::uint4;
}

// Bytes of one element of typed storage; 1 for the packed formats.
constexpr int formatElementBytes(Format f) {
    return isSubByteFormat(f) ? 1 : formatSize(f) / 8;
}

// Calls fn(FormatTag<F>{}) for the runtime format f: the one switch that lets a whole loop run
// on typed elements.
template <typename Fn>
decltype(auto) dispatchFormat(Format f, Fn&& fn) {
    switch (f) {
        case Format::uint1:
            return fn(FormatTag<Format::uint1>{});
        case Format::uint2:
            return fn(FormatTag<Format::uint2>{});
        case Format::uint4:
            return fn(FormatTag<Format::uint4>{});
        case Format::uint8:
            return fn(FormatTag<Format::uint8>{});
        case Format::uint16:
            return fn(FormatTag<Format::uint16>{});
        case Format::uint32:
            return fn(FormatTag<Format::uint32>{});
        case Format::int8:
            return fn(FormatTag<Format::int8>{});
        case Format::int16:
            return fn(FormatTag<Format::int16>{});
        case Format::int32:
            return fn(FormatTag<Format::int32>{});
        case Format::float16:
            return fn(FormatTag<Format::float16>{});
        case Format::float32:
            return fn(FormatTag<Format::float32>{});
        case Format::float64:
            break;
    }
    return fn(FormatTag<Format::float64>{});
}

// The integer part of v (truncated toward zero). A NaN or infinite value has none and is an
// invalid argument; finite values beyond the 64-bit range saturate.
inline int64_t truncToInt(double v) {
    if (!std::isfinite(v)) throw std::invalid_argument("channel value is not a finite number");
    if (v >= 9223372036854775807.0) return INT64_MAX;
    if (v <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(v);
}

// The integer part of v clamped to lo..hi.
inline int64_t truncClamp(double v, int64_t lo, int64_t hi) {
    const int64_t i = truncToInt(v);
    return i < lo ? lo : (i > hi ? hi : i);
}

// The stored element for v in storage of format F (not the packed formats): integers keep the
// low bits of the integer part, half floats their rounded pattern, floats the rounded value.
template <Format F>
inline FormatElement<F> wrapElement(double v) {
    using T = FormatElement<F>;
    if constexpr (F == Format::float16) {
        return Float16::doubleToFloat16(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(v);
    } else {
        // Two's complement reduction: unsigned conversion keeps the low bits.
        return static_cast<T>(
            static_cast<std::make_unsigned_t<T>>(static_cast<uint64_t>(truncToInt(v))));
    }
}

// The value of a stored element as a number.
template <Format F>
inline double elementValue(FormatElement<F> e) {
    if constexpr (F == Format::float16) {
        return Float16::halfValue(e);
    } else {
        return static_cast<double>(e);
    }
}

// Unaligned-safe typed access to the elements of a byte buffer.
template <typename T>
inline T loadElement(const uint8_t* bytes, size_t index) {
    T v;
    std::memcpy(&v, bytes + index * sizeof(T), sizeof(T));
    return v;
}
template <typename T>
inline void storeElement(uint8_t* bytes, size_t index, T v) {
    std::memcpy(bytes + index * sizeof(T), &v, sizeof(T));
}

}  // namespace codec
