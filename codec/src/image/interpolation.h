#pragma once

#include <cstdint>
#include <string>

namespace codec {

// Resampling kernels of resizing.
enum class Interpolation : uint8_t {
    nearest,
    linear,
    cubic,
    average,
};

// "Interpolation.average"
std::string toString(Interpolation i);

}  // namespace codec
