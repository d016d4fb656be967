/*
 * Converts between integers and floating-point or narrower integer values by cutting the argument
 * to a fixed width and reinterpreting the bits. High bits of the wide arguments are dropped
 * without a range check.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <stdexcept>

namespace codec {

// Bit reinterpretations between integers and IEEE 754 values.

inline uint32_t float32ToUint32(double x) {
    return std::bit_cast<uint32_t>(static_cast<float>(x));
}
inline double uint32ToFloat32(int64_t x) {
    return std::bit_cast<float>(static_cast<uint32_t>(x));
}
inline double uint64ToFloat64(int64_t x) {
    return std::bit_cast<double>(static_cast<uint64_t>(x));
}
inline uint32_t int32ToUint32(int64_t x) {
    return static_cast<uint32_t>(x);
}
inline int32_t uint32ToInt32(int64_t x) {
    // The unsigned step keeps the low 32 bits, which are then read as signed: 0xFFFFFFFF gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(x));
}
inline int16_t uint16ToInt16(int64_t x) {
    return static_cast<int16_t>(static_cast<uint16_t>(x));
}
inline int8_t uint8ToInt8(int64_t x) {
    return static_cast<int8_t>(static_cast<uint8_t>(x));
}

// Arithmetic shift right, then the low 32 bits read as two's complement.
inline int32_t shiftR(int64_t v, int n) {
    if (n < 0) throw std::invalid_argument("shiftR: negative shift count");
    // C++ leaves a 64-bit shift by 64 or more undefined, so such counts yield the pure sign fill:
    // -5 gives -1, 5 gives 0.
    const int64_t shifted = n >= 64 ? (v < 0 ? -1 : 0) : (v >> n);
    return static_cast<int32_t>(static_cast<uint32_t>(shifted));
}

}  // namespace codec
