#pragma once

#include "util/input_buffer.h"

namespace codec {

// Reads a layer's mask record (rectangle, default colour, flags and, in the long form, the real
// mask's flags, background and rectangle); the layer keeps nothing of it.
class PsdMask {
  public:
    explicit PsdMask(InputBuffer input);
};

}  // namespace codec
