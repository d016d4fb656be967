#pragma once

#include <string>

namespace codec {

// How compositing combines an overlay (source) pixel with the base (destination) pixel.
enum class BlendMode {
    direct,
    alpha,
    lighten,
    screen,
    dodge,
    addition,
    darken,
    multiply,
    burn,
    overlay,
    softLight,
    hardLight,
    difference,
    subtract,
    divide,
};

// "BlendMode.alpha" and so on.
std::string toString(BlendMode mode);

// The overlay channel after the mode's rule, before the alpha composition; o and b are the
// overlay and base channel, oa and ba their alphas, all normalised to 0..1. `direct` does not
// blend and gives o.
double blendChannel(BlendMode mode, double o, double b, double oa, double ba);

}  // namespace codec
