/*
 * Refuses a block by throwing before any input is read, so decodedWidth and decodedHeight keep
 * their earlier values.
 */
#include "formats/exr/exr_b44_compressor.h"

#include "util/image_exception.h"

namespace codec {

std::span<const uint8_t> InternalExrB44Compressor::uncompress(InputBuffer&, int, int,
                                                              std::optional<int>,
                                                              std::optional<int>) {
    throw ImageException("B44 compression not yet supported.");
}

}  // namespace codec
