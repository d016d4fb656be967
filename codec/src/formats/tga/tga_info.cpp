/*
 * Parses the 18-byte TGA header in file order and judges from the stored fields whether it
 * describes an image. The read must come before the validity test: on a fresh object, input that
 * is too short leaves the image type at none, which the test refuses.
 */
#include "formats/tga/tga_info.h"

namespace codec {

std::string toString(TgaImageType type) {
    static constexpr const char* names[] = {"none",      "palette",    "rgb",       "gray",
                                            "reserved4", "reserved5",  "reserved6", "reserved7",
                                            "reserved8", "paletteRle", "rgbRle",    "grayRle"};
    return std::string("TgaImageType.") + names[static_cast<int>(type)];
}

void TgaInfo::read(InputBuffer& input) {
    if (input.length() < 18) return;
    idLength = input.readByte();
    colorMapType = input.readByte();
    const int type = input.readByte();
    // Types above 11 fold to none, so the value stays within toString's table and isValid refuses
    // it.
    imageType = type > 11 ? TgaImageType::none : static_cast<TgaImageType>(type);
    colorMapOrigin = static_cast<int>(input.readUint16());
    colorMapLength = static_cast<int>(input.readUint16());
    colorMapDepth = input.readByte();
    // Both origins are read only to move on, so that width comes from bytes 12 and 13.
    input.readUint16();  // x origin
    input.readUint16();  // y origin
    width = static_cast<int>(input.readUint16());
    height = static_cast<int>(input.readUint16());
    pixelDepth = input.readByte();
    flags = input.readByte();
}

bool TgaInfo::isValid() const {
    // A header without image data is not taken: the same bytes open raw textures.
    if (imageType == TgaImageType::none) return false;
    if (pixelDepth != 8 && pixelDepth != 16 && pixelDepth != 24 && pixelDepth != 32) return false;
    if (hasColorMap()) {
        return colorMapLength <= 256 && colorMapType == 1 &&
               (colorMapDepth == 16 || colorMapDepth == 24 || colorMapDepth == 32);
    }
    // Without a palette type, only a colour map type of exactly 1 is refused.
    return colorMapType != 1;
}

}  // namespace codec
