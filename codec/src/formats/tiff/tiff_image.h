#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/decode_limits.h"
#include "formats/tiff/tiff_entry.h"
#include "image/image.h"
#include "util/input_buffer.h"

namespace codec {

class TiffBitReversedFile;
struct TiffRowGeometry;
struct TiffTileSamples;
struct TiffTileSpan;

enum class TiffFormat { invalid, uint, int_, float_ };

enum class TiffPhotometricType {
    whiteIsZero,
    blackIsZero,
    rgb,
    palette,
    transparencyMask,
    cmyk,
    yCbCr,
    reserved7,
    cieLab,
    iccLab,
    ituLab,
    logL,
    logLuv,
    colorFilterArray,
    linearRaw,
    depth,
    unknown,
};

enum class TiffImageType {
    invalid,
    bilevel,
    gray4bit,
    gray,
    grayAlpha,
    palette,
    rgb,
    rgba,
    yCbCrSub,
    generic,
};

// InterColorProfile: the page's ICC profile, which the decoder gives the image as its profile
// rather than as an EXIF tag.
inline constexpr int kTiffIccProfileTag = 34675;

// Text forms: the enumeration's name, a point and the member ("TiffFormat.uint").
std::string toString(TiffFormat format);
std::string toString(TiffPhotometricType type);
std::string toString(TiffImageType type);

// One image file directory and the image it describes. The constructor reads the directory at
// the reader's position and leaves the reader just after the entries, where the offset of the
// next directory stands; it throws when the directory cannot be read.
class TiffImage {
  public:
    explicit TiffImage(InputBuffer& input);

    std::map<int, TiffEntry> tags;
    int64_t width = 0;
    int64_t height = 0;
    TiffPhotometricType photometricType = TiffPhotometricType::unknown;
    int64_t compression = 1;
    int64_t bitsPerSample = 1;
    int64_t samplesPerPixel = 1;
    int64_t outputChannels = 1;
    TiffFormat sampleFormat = TiffFormat::uint;
    TiffImageType imageType = TiffImageType::invalid;
    bool isWhiteZero = false;
    int64_t predictor = 1;
    int64_t chromaSubH = 0;
    int64_t chromaSubV = 0;
    int64_t tileWidth = 0;
    int64_t tileHeight = 0;
    std::optional<std::vector<int64_t>> tileOffsets;
    std::optional<std::vector<int64_t>> tileByteCounts;
    int64_t tilesX = 0;
    int64_t tilesY = 0;
    int64_t fillOrder = 1;
    bool associatedAlpha = false;  // ExtraSamples 1: colours premultiplied by alpha
    // Pixels of more samples than their colours: the colour samples that make the page's
    // channels (0 for other pixels), and whether the sample after them is alpha and the last
    // channel. Their other samples are passed over.
    int64_t colourSamples = 0;
    bool alphaSample = false;
    // Integer inks premultiplied by alpha: divided back as they are read, before they become
    // RGB, since the division after the conversion would fade the colour (100 % black at half
    // alpha would come out as 1 % black, not as 50 % on white).
    bool inksPremultiplied() const {
        return associatedAlpha && alphaSample && photometricType == TiffPhotometricType::cmyk &&
               sampleFormat != TiffFormat::float_;
    }
    int64_t t4Options = 0;
    int64_t t6Options = 0;
    std::optional<std::vector<uint16_t>> colorMap;
    int64_t colorMapRed = 0;
    int64_t colorMapGreen = 0;
    int64_t colorMapBlue = 0;

    bool hasTag(int tag) const { return tags.count(tag) != 0; }
    // The first element of a tag's value, the default when the tag is absent.
    int64_t readTag(int tag, int64_t defaultValue = 0);
    // The raw bytes of a tag's value (JPEGTables), or nothing when the tag is absent.
    std::optional<std::vector<uint8_t>> tagBytes(int tag);

    // The page's colour profile (InterColorProfile, bytes or undefined), when it is one for the
    // RGB or grey pixels the page decodes to; a value past the end of the file is none.
    std::optional<std::vector<uint8_t>> iccProfile();

    // Bytes of the page's image storage, and of the largest buffer one of its tiles is
    // decompressed into: what the decoder checks against its limits first.
    int64_t storageBytes() const;
    int64_t tileBufferBytes() const;

    // The page's image: format and palette from the samples, then every tile in rows. The data
    // is checked first: uncompressed and PackBits tiles must hold the rows they cover, and
    // compressed data must at least start in the file, before the page is allocated.
    // JPEG tiles are decoded under the page decoder's limits. Fill order 2 pages are read from
    // `reversed` when given (one copy of the file for all pages), else from a copy of their own.
    Image decode(InputBuffer& input, const DecodeLimits& limits = {},
                 TiffBitReversedFile* reversed = nullptr);

  private:
    std::optional<std::vector<int64_t>> readTagList(int tag);
    void applyTag(TiffEntry& entry);
    void describe();
    void readTileLayout();
    void chooseImageType();
    void describeExtraSamples();
    void checkDecodable();
    void checkData(const InputBuffer& input) const;
    void decodeTile(InputBuffer& input, Image& image, int64_t column, int64_t row);
    // Whether LZW or deflate strips go straight into the page's stored rows (decodeStripIntoPage).
    bool stripsIntoPage(const Image& image, bool bigEndian) const;
    // An LZW or deflate strip whose rows are the page's stored rows, straight into them. A
    // deflate strip writes every byte of its rows.
    void decodeStripIntoPage(InputBuffer& input, const TiffTileSpan& span,
                             const TiffRowGeometry& geometry, std::span<uint8_t> rows);
    // A compressed tile into a buffer of its samples in the file's byte order; sets the
    // length the tile holds.
    std::vector<uint8_t> decompressTile(InputBuffer& input, const TiffTileSpan& span,
                                        const TiffRowGeometry& geometry, int64_t rowsInPage,
                                        TiffTileSamples& tile);
    void decodeBilevelTile(InputBuffer& input, Image& image, int64_t column, int64_t row);
    void storeBilevelRows(Image& image, std::span<const uint8_t> packed, int64_t packedColumns,
                          int64_t column, int64_t row) const;
    void decodeFaxTile(std::span<const uint8_t> data, std::span<uint8_t> rows, int64_t columns,
                       int64_t rowCount, int64_t stride) const;
    void decodeJpegTile(InputBuffer& input, Image& image, int64_t column, int64_t row);

    DecodeLimits limits_;
    std::optional<std::vector<uint8_t>> jpegTables_;
    bool jpegTablesRead_ = false;
};

}  // namespace codec
