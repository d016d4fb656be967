#pragma once

#include <cstdint>

namespace codec {

// The integer colour of one PVRTC endpoint, channels 0 to 255.
class PvrColorRgbCore {
  public:
    int r = 0;
    int g = 0;
    int b = 0;
};

class PvrColorRgb : public PvrColorRgbCore {};

class PvrColorRgba : public PvrColorRgbCore {
  public:
    int a = 0;
};

// Endpoint A (14 bits) and B (15 bits) expanded to 8 bits per channel. An opaque endpoint
// holds 5:5:4 (A) or 5:5:5 (B) colour and alpha 255; a translucent one 3-bit alpha above
// 4:4:3 (A) or 4:4:4 (B) colour.
PvrColorRgba expandPvrColorA(uint32_t color, bool opaque);
PvrColorRgba expandPvrColorB(uint32_t color, bool opaque);

}  // namespace codec
