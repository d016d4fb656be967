#include "formats/psd/effect/psd_bevel_effect.h"

namespace codec {

PsdBevelEffect::PsdBevelEffect(InputBuffer& input) {
    version = input.readUint32();
    for (int i = 0; i < 3; ++i) input.readUint32();  // angle, strength, blur
    readBlend(input);                                // highlight
    readBlend(input);                                // shadow
    readColor(input);                                // highlight
    readColor(input);                                // shadow
    // style, highlight opacity, shadow opacity, enabled, use global angle, up or down
    for (int i = 0; i < 6; ++i) input.readByte();
    if (version == 2) {
        readColor(input);  // real highlight
        readColor(input);  // real shadow
    }
}

}  // namespace codec
