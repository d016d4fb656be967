#include "formats/psd/effect/psd_solid_fill_effect.h"

namespace codec {

PsdSolidFillEffect::PsdSolidFillEffect(InputBuffer& input) {
    version = input.readUint32();
    input.readString(4);  // key
    readColor(input);
    input.readByte();  // opacity
    input.readByte();  // enabled
    readColor(input);  // native colour
}

}  // namespace codec
