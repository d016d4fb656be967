#include "formats/bmp_decoder.h"

#include "formats/bmp/bmp_info.h"

namespace codec {

bool BmpDecoder::isValidContent(std::span<const uint8_t> bytes) {
    InputBuffer input(bytes);
    if (!BmpFileHeader::isValidFile(input) || bytes.size() < 18) return false;
    input.offset = 14;
    const uint32_t headerSize = input.readUint32();
    return headerSize >= 12 && headerSize <= 124;
}

std::optional<Image> BmpDecoder::decode(std::span<const uint8_t>, std::optional<int>) {
    return std::nullopt;
}

}  // namespace codec
