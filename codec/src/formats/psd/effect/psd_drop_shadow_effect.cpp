#include "formats/psd/effect/psd_drop_shadow_effect.h"

namespace codec {

PsdDropShadowEffect::PsdDropShadowEffect(InputBuffer& input) {
    version = input.readUint32();
    for (int i = 0; i < 4; ++i) input.readUint32();  // blur, intensity, angle, distance
    readColor(input);
    readBlend(input);
    for (int i = 0; i < 3; ++i) input.readByte();  // enabled, use global angle, opacity
    readColor(input);                              // native colour
}

}  // namespace codec
