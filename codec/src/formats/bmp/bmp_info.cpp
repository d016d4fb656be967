/*
 * Turns the leading bytes of a bitmap into a description that the pixel code can use without going
 * back to the headers. Fields are read in file order through one input cursor: file header, bitmap
 * header, channel masks, then the colour table when a pixel has 8 bits or fewer. The header size
 * and the compression value decide which fields are present, and masks that are not stored get
 * defaults chosen by depth. A wrong signature or an unknown compression value ends in an
 * ImageException.
 */
#include "formats/bmp/bmp_info.h"

#include <bit>
#include <cstdlib>

#include "util/image_exception.h"

namespace codec {

namespace {

constexpr uint32_t kMaxCompression = static_cast<uint32_t>(BmpCompression::cmykRle4);

BmpCompression compressionFromValue(uint32_t value) {
    // Keeps the cast within the enum and, with it, the index into the name table of toString.
    if (value > kMaxCompression) {
        throw ImageException("Unsupported BMP compression type: " + std::to_string(value));
    }
    return static_cast<BmpCompression>(value);
}

}  // namespace

std::string toString(BmpCompression compression) {
    static constexpr const char* names[] = {
        "none",      "rle8",      "rle4",      "bitfields",  "jpeg", "png",      "alphaBitfields",
        "reserved7", "reserved8", "reserved9", "reserved10", "cmyk", "cmykRle8", "cmykRle4"};
    return std::string("BmpCompression.") + names[static_cast<int>(compression)];
}

BmpFileHeader::BmpFileHeader(InputBuffer& input) {
    if (!isValidFile(input)) throw ImageException("Not a bitmap file.");
    // isValidFile reads from a copy, so the cursor still stands on the signature here.
    input.skip(2);
    input.readUint32();  // file size
    input.skip(4);       // reserved
    imageOffset = input.readInt32();
}

BmpChannelMask BmpChannelMask::of(uint32_t mask) {
    BmpChannelMask m;
    m.mask = mask;
    // An empty mask reads as 0 and shifts by nothing.
    if (mask != 0) {
        // 0x03E0 has 5 trailing zero bits, so shift is 5 and max is 31.
        m.shift = std::countr_zero(mask);
        m.max = mask >> m.shift;
    }
    return m;
}

BmpInfo::BmpInfo(InputBuffer& input, const BmpFileHeader* header) {
    fileHeader = header ? *header : BmpFileHeader(input);
    headerStart = input.offset;
    headerSize = input.readUint32();
    if (headerSize == kOs2HeaderSize) {
        // The OS/2 core header: 16-bit sides, no compression, no colour count.
        width = static_cast<int32_t>(input.readUint16());
        // Widened from unsigned 16 bits, the height is never negative, so these files count as
        // bottom-up.
        signedHeight = static_cast<int32_t>(input.readUint16());
        planes = input.readUint16();
        bitsPerPixel = input.readUint16();
    } else {
        width = input.readInt32();
        signedHeight = input.readInt32();
        planes = input.readUint16();
        bitsPerPixel = input.readUint16();
        compression = compressionFromValue(input.readUint32());
        input.readUint32();  // image size
        input.readInt32();   // horizontal resolution
        input.readInt32();   // vertical resolution
        colorCount = input.readUint32();
        input.readUint32();  // important colours
    }

    const bool maskFields =
        compression == BmpCompression::bitfields || compression == BmpCompression::alphaBitfields;
    if (headerSize > kInfoHeaderSize || maskFields) {
        red = BmpChannelMask::of(input.readUint32());
        green = BmpChannelMask::of(input.readUint32());
        blue = BmpChannelMask::of(input.readUint32());
        // A 40-byte header with plain bitfields has three mask fields; reading a fourth would take
        // bytes that belong to what follows.
        const bool alphaField =
            headerSize > kInfoHeaderSize || compression == BmpCompression::alphaBitfields;
        alpha = BmpChannelMask::of(alphaField ? input.readUint32() : 0xFF000000u);
    } else if (bitsPerPixel == 16) {
        red = BmpChannelMask::of(0x7C00);
        green = BmpChannelMask::of(0x03E0);
        blue = BmpChannelMask::of(0x001F);
        alpha = BmpChannelMask::of(0);
    } else {
        red = BmpChannelMask::of(0xFF0000);
        green = BmpChannelMask::of(0xFF00);
        blue = BmpChannelMask::of(0xFF);
        alpha = BmpChannelMask::of(0xFF000000u);
    }
    // Masks after a 40-byte header sit where the colour table of other files begins.
    input.offset = headerStart + headerSize;
    if (bitsPerPixel <= 8) readPalette(input);
}

void BmpInfo::readPalette(InputBuffer& input) {
    const int64_t tableSize = int64_t{1} << bitsPerPixel;
    const int64_t count = colorCount == 0 ? tableSize : colorCount;
    const int64_t entryBytes = headerSize == kOs2HeaderSize ? 3 : 4;
    // The whole table must lie in the data before anything is made of it.
    input.check(input.offset, count * entryBytes);
    palette = std::make_shared<PaletteUint8>(static_cast<int>(tableSize), 3);
    const std::span<const uint8_t> b = input.bytes();
    for (int64_t i = 0; i < count; ++i) {
        const int64_t at = input.offset + i * entryBytes;
        // Entries are stored blue first. Surplus ones are skipped here, yet the cursor passes
        // them: 300 four-byte entries at 8 bits fill 256 places and advance it by 1200 bytes.
        if (i < tableSize) palette->setRgb(i, b[at + 2], b[at + 1], b[at]);
    }
    input.offset += count * entryBytes;
}

int64_t BmpInfo::height() const {
    // Widening first matters for -2147483648, whose absolute value does not fit 32 bits.
    return std::abs(static_cast<int64_t>(signedHeight));
}

bool BmpInfo::ignoreAlphaChannel() const {
    return headerSize == kInfoHeaderSize || alpha.mask == 0;
}

}  // namespace codec
