#pragma once

#include <cstdint>

namespace codec {

// IEEE 754 half precision, through two tables built once (thread-safe static initialisation).
class Float16 {
  public:
    // The half bit pattern of `value`, rounded first to single precision, then to half
    // (round to nearest, ties to even).
    static uint16_t doubleToFloat16(double value);

    // The exact value of a half bit pattern: one table lookup.
    static double halfValue(uint16_t bits) { return toFloatTable()[bits]; }
    static float halfValueFloat(uint16_t bits) { return toFloatTable()[bits]; }

    static const float* toFloatTable();

  private:
    static const uint16_t* exponentTable();
};

}  // namespace codec
