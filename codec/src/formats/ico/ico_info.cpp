#include "formats/ico/ico_info.h"

namespace codec {

std::string toString(IcoType type) {
    static constexpr const char* names[] = {"invalid", "ico", "cur"};
    return std::string("IcoType.") + names[static_cast<int>(type)];
}

std::optional<IcoInfo> IcoInfo::read(InputBuffer& input) {
    if (input.readUint16() != 0) return std::nullopt;
    const uint32_t type = input.readUint16();
    if (type >= static_cast<uint32_t>(IcoType::cur)) return std::nullopt;
    IcoInfo info;
    info.numImages = static_cast<int>(input.readUint16());
    // A directory of type 0 or without entries is no icon; such headers open raw textures too.
    if (type == static_cast<uint32_t>(IcoType::invalid) || info.numImages == 0) return std::nullopt;
    for (int i = 0; i < info.numImages; ++i) {
        input.readByte();    // width
        input.readByte();    // height
        input.readByte();    // colour count
        input.skip(1);       // reserved
        input.readUint16();  // planes
        input.readUint16();  // bits per pixel
        IcoInfoImage image;
        image.size = input.readUint32();
        image.offset = input.readUint32();
        info.images.push_back(image);
    }
    return info;
}

}  // namespace codec
