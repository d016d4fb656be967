#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "formats/decode_info.h"
#include "image/palette.h"
#include "util/input_buffer.h"

namespace codec {

// The compression field of the bitmap header; the member index is the stored value.
enum class BmpCompression {
    none,
    rle8,
    rle4,
    bitfields,
    jpeg,
    png,
    alphaBitfields,
    reserved7,
    reserved8,
    reserved9,
    reserved10,
    cmyk,
    cmykRle8,
    cmykRle4,
};

// "BmpCompression.rle8"
std::string toString(BmpCompression compression);

// The 14-byte file header of a bitmap: "BM", the file size, 4 reserved bytes, the offset of
// the first pixel row.
class BmpFileHeader {
  public:
    static constexpr uint32_t kSignature = 19778;  // "BM"
    static constexpr int64_t kSize = 14;

    // Reads the header at the input's position; "Not a bitmap file." without the signature.
    explicit BmpFileHeader(InputBuffer& input);
    BmpFileHeader() = default;

    // At least 2 bytes from the cursor, and the first 16-bit value is "BM".
    static bool isValidFile(const InputBuffer& input) {
        if (input.length() < 2) return false;
        InputBuffer b = input;
        return b.readUint16() == kSignature;
    }

    int32_t imageOffset = 0;
};

// One channel mask of 16- and 32-bit pixels: the channel is ((v & mask) >> shift), scaled from
// 0..max to 0..255.
struct BmpChannelMask {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;  // the mask shifted down; 0 for an empty mask

    static BmpChannelMask of(uint32_t mask);
};

// The device-independent bitmap header: sizes, depth, compression, channel masks and colour
// table.
class BmpInfo : public DecodeInfo {
  public:
    static constexpr uint32_t kOs2HeaderSize = 12;
    static constexpr uint32_t kInfoHeaderSize = 40;

    // Reads the file header (unless given), the bitmap header, the masks and the colour table at
    // the input's position. Every field is checked against the data before it is used: a header
    // or table that runs past the end fails with a range error.
    explicit BmpInfo(InputBuffer& input, const BmpFileHeader* fileHeader = nullptr);
    virtual ~BmpInfo() = default;

    BmpFileHeader fileHeader;
    int32_t width = 0;
    int32_t signedHeight = 0;
    uint32_t headerSize = 0;
    uint32_t planes = 0;
    uint32_t bitsPerPixel = 0;
    BmpCompression compression = BmpCompression::none;
    uint32_t colorCount = 0;  // 0: 2^bitsPerPixel
    BmpChannelMask red, green, blue, alpha;
    // The colour table, present exactly when bitsPerPixel <= 8: red, green, blue; 2^bitsPerPixel
    // entries (those the file does not hold are black).
    std::shared_ptr<Palette> palette;
    int64_t headerStart = 0;

    virtual int64_t height() const;
    bool readBottomUp() const { return signedHeight >= 0; }
    // The alpha of 32-bit pixels is not read: a 40-byte header, or no alpha mask.
    virtual bool ignoreAlphaChannel() const;

  private:
    void readPalette(InputBuffer& input);
};

}  // namespace codec
