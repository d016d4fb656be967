/*
 * Reads the fields common to both glows through readGlow, then version 2's extra invert byte and
 * colour.
 */
#include "formats/psd/effect/psd_inner_glow_effect.h"

#include "formats/psd/effect/psd_outer_glow_effect.h"

namespace codec {

PsdInnerGlowEffect::PsdInnerGlowEffect(InputBuffer& input) {
    version = PsdOuterGlowEffect::readGlow(input);
    if (version == 2) {
        input.readByte();  // invert
        readColor(input);  // native colour
    }
}

}  // namespace codec
