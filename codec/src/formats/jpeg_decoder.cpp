/*
 * Puts a two-byte signature test ahead of the full structural validation, and decodes through a
 * JpegData created for each call from the decoder's limits, ignoring the frame index.
 */
#include "formats/jpeg_decoder.h"

#include "formats/jpeg/jpeg_data.h"

namespace codec {

bool JpegDecoder::isValidContent(std::span<const uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
    return JpegData::validate(bytes);
}

std::optional<Image> JpegDecoder::decodeContent(std::span<const uint8_t> bytes,
                                                std::optional<int>) {
    JpegData data(limits);
    return data.decodeImage(bytes);
}

}  // namespace codec
