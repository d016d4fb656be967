#include "formats/psd/psd_mask.h"

namespace codec {

PsdMask::PsdMask(InputBuffer input) {
    const int64_t length = input.length();
    for (int i = 0; i < 4; ++i) input.readInt32();  // top, left, bottom, right
    input.readByte();                               // default colour
    input.readByte();                               // flags
    if (length == 20) {
        input.readUint16();  // padding
        return;
    }
    input.readByte();                               // real flags
    input.readByte();                               // real user mask background
    for (int i = 0; i < 4; ++i) input.readInt32();  // real rectangle
}

}  // namespace codec
