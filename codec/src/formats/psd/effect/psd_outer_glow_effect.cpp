/*
 * Steps through the glow fields in stored order. Only the version is kept, as it tells both glow
 * constructors whether further fields follow the shared ones.
 */
#include "formats/psd/effect/psd_outer_glow_effect.h"

namespace codec {

uint32_t PsdOuterGlowEffect::readGlow(InputBuffer& input) {
    const uint32_t version = input.readUint32();
    input.readUint32();  // blur
    input.readUint32();  // intensity
    readColor(input);
    readBlend(input);
    input.readByte();  // enabled
    input.readByte();  // opacity
    return version;
}

PsdOuterGlowEffect::PsdOuterGlowEffect(InputBuffer& input) {
    version = readGlow(input);
    if (version == 2) readColor(input);  // native colour
}

}  // namespace codec
