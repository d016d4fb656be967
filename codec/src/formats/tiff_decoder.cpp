#include "formats/tiff_decoder.h"

#include <set>

namespace codec {

namespace {
constexpr int kMaxDirectories = 1024;
}

std::optional<TiffInfo> TiffDecoder::readHeader(InputBuffer& input, bool firstImageOnly) {
    if (input.length() < 8) return std::nullopt;
    const uint32_t order = input.readUint16();
    if (order == 0x4949) {
        input.bigEndian = false;
    } else if (order == 0x4D4D) {
        input.bigEndian = true;
    } else {
        return std::nullopt;
    }
    TiffInfo info;
    info.signature = static_cast<int>(input.readUint16());
    if (info.signature != 42) return std::nullopt;
    int64_t offset = input.readUint32();
    InputBuffer reader = InputBuffer::from(input);
    reader.offset = offset;
    std::set<int64_t> visited;
    while (offset != 0 && offset < input.end && info.images.size() < kMaxDirectories) {
        if (!visited.insert(offset).second) break;
        try {
            TiffImage image(reader);
            if (image.width == 0 || image.height == 0) break;
            info.images.push_back(std::move(image));
        } catch (...) {
            break;  // an unreadable directory ends the chain and is dropped
        }
        if (firstImageOnly) break;
        offset = reader.readUint32();
        if (offset != 0) reader.offset = offset;
    }
    if (info.images.empty()) return std::nullopt;
    return info;
}

bool TiffDecoder::isValidContent(std::span<const uint8_t> bytes) {
    InputBuffer input(bytes);
    return readHeader(input, true).has_value();
}

std::optional<Image> TiffDecoder::decode(std::span<const uint8_t>, std::optional<int>) {
    return std::nullopt;
}

}  // namespace codec
