#pragma once

#include <cstdint>

namespace tavrin {

// A colour as hue, chroma and tone: CAM16 hue and chroma under the standard viewing conditions
// (D65, 200/pi lux adapting field, mid-grey background), and CIE L* as tone. This is the colour
// space the Material 3 seed-colour scheme is defined in.
struct Hct {
    double hue;     // degrees, [0, 360)
    double chroma;  // >= 0
    double tone;    // [0, 100]

    static Hct fromArgb(uint32_t argb);

    // The opaque sRGB colour of this hue and tone with the chroma reduced, when needed, to the
    // most that sRGB can show at that hue and tone.
    uint32_t toArgb() const;
};

// CIE L* of an sRGB colour.
double lstarFromArgb(uint32_t argb);

}  // namespace tavrin
