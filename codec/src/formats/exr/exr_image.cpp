#include "formats/exr/exr_image.h"

#include "util/input_buffer.h"

namespace codec {

bool ExrImage::isValidFile(std::span<const uint8_t> bytes) {
    if (bytes.size() < 8) return false;
    InputBuffer input(bytes);
    if (input.readUint32() != kMagic) return false;
    if (input.readByte() != 2) return false;
    const uint32_t flags = input.readUint24();
    return (flags & ~(kTiledFlag | kLongNamesFlag)) == 0;
}

}  // namespace codec
