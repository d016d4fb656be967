/*
 * Reads one TIFF image file directory and works out from it the description of the page that a
 * decoder needs. The constructor walks the entries once, keeps them in `tags` and copies the
 * simple values into fields as they pass. Entries come in file order, so what depends on several
 * tags waits until the walk ends: `describe` then settles the tile grid, the image type and the
 * output channels, in that order. Later steps overwrite earlier results, above all
 * `outputChannels`, which starts as the sample count. Values are read through the entries, so the
 * lookups here need no position in the input.
 */
#include "formats/tiff/tiff_image.h"

#include <cstring>
#include <stdexcept>

#include "formats/guard_decode.h"
#include "image/icc_profile.h"

namespace codec {

// The enumerator's value indexes `names`, so the array must keep the enumeration's order. The text
// drops the trailing underscore that `int_` and `float_` carry in code.
std::string toString(TiffFormat format) {
    static constexpr const char* names[] = {"invalid", "uint", "int", "float"};
    return std::string("TiffFormat.") + names[static_cast<int>(format)];
}

std::string toString(TiffPhotometricType type) {
    static constexpr const char* names[] = {
        "whiteIsZero", "blackIsZero",      "rgb",       "palette", "transparencyMask", "cmyk",
        "yCbCr",       "reserved7",        "cieLab",    "iccLab",  "ituLab",           "logL",
        "logLuv",      "colorFilterArray", "linearRaw", "depth",   "unknown"};
    return std::string("TiffPhotometricType.") + names[static_cast<int>(type)];
}

std::string toString(TiffImageType type) {
    static constexpr const char* names[] = {"invalid",   "bilevel", "gray4bit", "gray",
                                            "grayAlpha", "palette", "rgb",      "rgba",
                                            "yCbCrSub",  "generic"};
    return std::string("TiffImageType.") + names[static_cast<int>(type)];
}

namespace {

constexpr int kImageWidth = 256;
constexpr int kImageLength = 257;
constexpr int kBitsPerSample = 258;
constexpr int kCompression = 259;
constexpr int kPhotometric = 262;
constexpr int kFillOrder = 266;
constexpr int kStripOffsets = 273;
constexpr int kSamplesPerPixel = 277;
constexpr int kRowsPerStrip = 278;
constexpr int kStripByteCounts = 279;
constexpr int kT4Options = 292;
constexpr int kT6Options = 293;
constexpr int kPredictor = 317;
constexpr int kColorMap = 320;
constexpr int kTileWidth = 322;
constexpr int kTileLength = 323;
constexpr int kTileOffsets = 324;
constexpr int kTileByteCounts = 325;
constexpr int kExtraSamples = 338;
constexpr int kSampleFormat = 339;
constexpr int kYCbCrSubSampling = 530;

// The value's first element, 0 when the entry has no value (types none and ifd).
int64_t firstInt(TiffEntry& entry) {
    const IfdValue* v = entry.read();
    return v ? v->toInt() : 0;
}

}  // namespace

TiffImage::TiffImage(InputBuffer& input) {
    // Values are read through this second buffer while the loop is still running, so that a value
    // stored elsewhere does not move `input` off the next entry.
    InputBuffer reader = InputBuffer::from(input);
    const uint32_t count = input.readUint16();
    for (uint32_t i = 0; i < count; ++i) {
        const int tag = static_cast<int>(input.readUint16());
        const uint32_t typeCode = input.readUint16();
        const uint32_t valueCount = input.readUint32();
        // Tag, type and count have taken 8 of the entry's 12 bytes; skipping the last 4 keeps the
        // walk aligned. The entry is not stored, so its tag counts as absent unless another entry
        // carries it.
        if (typeCode > 13) {
            input.skip(4);
            continue;
        }
        const IfdValueType type = kIfdValueTypes[typeCode];
        int64_t valueOffset = input.offset;
        // A value of at most 4 bytes sits in the entry itself, a longer one at the offset given
        // there: two 2-byte values are read in place, three (6 bytes) elsewhere. The product is
        // taken in 64 bits because a large count would wrap in 32 and pass for a short value.
        if (int64_t{valueCount} * kIfdValueTypeSize[typeCode] <= 4) {
            input.skip(4);
        } else {
            valueOffset = input.readUint32();
        }
        // `emplace` would keep an existing entry, so the old one is erased first and the last of
        // several entries with the same tag wins.
        tags.erase(tag);
        auto& entry =
            tags.emplace(tag, TiffEntry(tag, type, valueCount, valueOffset, reader)).first->second;
        applyTag(entry);
    }
    describe();
}

void TiffImage::applyTag(TiffEntry& entry) {
    switch (entry.tag) {
        case kImageWidth:
            width = firstInt(entry);
            break;
        case kImageLength:
            height = firstInt(entry);
            break;
        case kPhotometric: {
            const IfdValue* v = entry.read();
            // 16 is the position of `unknown` in the enumeration, which a tag without a value
            // gets. Values up to 16 convert by position, and larger ones, such as 32803, also
            // become `unknown`.
            const int64_t p = v ? v->toInt() : 16;
            if (p < 0) throw std::out_of_range("Negative PhotometricInterpretation");
            photometricType =
                p >= 17 ? TiffPhotometricType::unknown : static_cast<TiffPhotometricType>(p);
            break;
        }
        case kCompression:
            compression = firstInt(entry);
            break;
        case kBitsPerSample:
            bitsPerSample = firstInt(entry);
            break;
        case kSamplesPerPixel:
            samplesPerPixel = firstInt(entry);
            break;
        case kPredictor:
            predictor = firstInt(entry);
            break;
        case kSampleFormat: {
            const IfdValue* v = entry.read();
            const int64_t f = v ? v->toInt() : 0;
            // The range check comes before the cast because the number is used directly as the
            // enumerator: 1 is unsigned, 3 is float, and a tag without a value gives 0, `invalid`.
            if (f < 0 || f > 3) throw std::out_of_range("Invalid SampleFormat");
            sampleFormat = static_cast<TiffFormat>(f);
            break;
        }
        case kColorMap: {
            const IfdValue* v = entry.read();
            if (!v) break;
            const std::vector<uint8_t> bytes = v->toData();
            std::vector<uint16_t> map(bytes.size() / 2);
            if (!map.empty()) std::memcpy(map.data(), bytes.data(), map.size() * 2);
            const auto n = static_cast<int64_t>(map.size());
            colorMap = std::move(map);
            // The map holds all reds, then all greens, then all blues, so the starts are thirds of
            // its length: 768 entries give 0, 256 and 512.
            colorMapRed = 0;
            colorMapGreen = n / 3;
            colorMapBlue = 2 * (n / 3);
            break;
        }
        default:
            break;
    }
}

int64_t TiffImage::readTag(int tag, int64_t defaultValue) {
    const auto it = tags.find(tag);
    if (it == tags.end()) return defaultValue;
    return firstInt(it->second);
}

// An absent tag gives nothing and leaves the decision to the caller, while a tag that is present
// without a value throws. The list has as many elements as the entry's count.
std::optional<std::vector<int64_t>> TiffImage::readTagList(int tag) {
    const auto it = tags.find(tag);
    if (it == tags.end()) return std::nullopt;
    const IfdValue* v = it->second.read();
    if (!v) throw invalidImageData("TIFF tag " + std::to_string(tag) + " has no value");
    std::vector<int64_t> list(it->second.count);
    for (size_t i = 0; i < list.size(); ++i) list[i] = v->toInt(static_cast<int64_t>(i));
    return list;
}

std::optional<std::vector<uint8_t>> TiffImage::tagBytes(int tag) {
    const auto it = tags.find(tag);
    if (it == tags.end()) return std::nullopt;
    const IfdValue* v = it->second.read();
    if (!v) return std::nullopt;
    return v->toData();
}

std::optional<std::vector<uint8_t>> TiffImage::iccProfile() {
    const auto it = tags.find(kTiffIccProfileTag);
    if (it == tags.end()) return std::nullopt;
    TiffEntry& entry = it->second;
    // Besides limiting what counts as a profile, this type check lets `read()` below be used
    // without a null test, since only the types none and ifd have no value.
    if (entry.type != IfdValueType::undefined && entry.type != IfdValueType::byte) {
        return std::nullopt;
    }
    if (!entry.valueInFile()) return std::nullopt;
    std::vector<uint8_t> profile = entry.read()->toData();
    if (!iccProfileSuitsRgbOrGrey(profile)) return std::nullopt;
    return profile;
}

void TiffImage::describe() {
    // Must come before `outputChannels` is taken from the sample count, and before the palette
    // case of `chooseImageType`, which accepts one sample only.
    if (colorMap && photometricType == TiffPhotometricType::palette) samplesPerPixel = 1;
    // An empty page keeps the image type `invalid` and has no tile grid. Going on would give
    // strips a size of 0 from the page and throw.
    if (width == 0 || height == 0) return;
    // Reduces 16-bit map entries to 8 bits by their high byte, 0xFFFF to 255 and 0x8000 to 128. It
    // may run only once, as a second shift would leave zeros. Maps for other depths keep their 16
    // bits.
    if (colorMap && bitsPerSample == 8) {
        for (auto& v : *colorMap) v = static_cast<uint16_t>(v >> 8);
    }
    isWhiteZero = photometricType == TiffPhotometricType::whiteIsZero;
    outputChannels = samplesPerPixel;

    readTileLayout();

    fillOrder = readTag(kFillOrder, 1);
    t4Options = readTag(kT4Options, 0);
    t6Options = readTag(kT6Options, 0);
    associatedAlpha = readTag(kExtraSamples) == 1;

    chooseImageType();
}

// Tiles, or strips as tiles of the page's width: their size, offsets and byte counts.
void TiffImage::readTileLayout() {
    // The presence of TileOffsets alone decides between tiles and strips. A tiled page has no
    // defaults for its tile size, so a missing size ends as 0 and throws below.
    if (hasTag(kTileOffsets)) {
        tileWidth = readTag(kTileWidth);
        tileHeight = readTag(kTileLength);
        tileOffsets = readTagList(kTileOffsets);
        tileByteCounts = readTagList(kTileByteCounts);
    } else {
        tileWidth = readTag(kTileWidth, width);
        if (hasTag(kRowsPerStrip)) {
            const int64_t rows = readTag(kRowsPerStrip);
            // 4294967295 (2^32 - 1) is the standard's way of saying that the whole page is one
            // strip.
            tileHeight = rows == 4294967295LL ? height : rows;
        } else {
            tileHeight = readTag(kTileLength, height);
        }
        // A strip taller than the page is cut to the page's height; real tiles keep their full
        // size, even past the page's edge.
        if (tileHeight > height) tileHeight = height;
        tileOffsets = readTagList(kStripOffsets);
        tileByteCounts = readTagList(kStripByteCounts);
    }
    // Guards the divisions below, which round up so that a partly filled last tile counts: 1000
    // columns in tiles of 256 give 1255 / 256 = 4.
    if (tileWidth == 0 || tileHeight == 0) throw invalidImageData("TIFF tile size of 0");
    tilesX = (width + tileWidth - 1) / tileWidth;
    tilesY = (height + tileHeight - 1) / tileHeight;
}

// The kind of page the photometric interpretation and the samples make, and the channels it
// decodes to.
void TiffImage::chooseImageType() {
    // Combinations that no case accepts leave `imageType` at `invalid`, for instance RGB of 12
    // bits per sample.
    const bool wholeBytes = bitsPerSample % 8 == 0;
    switch (photometricType) {
        case TiffPhotometricType::whiteIsZero:
        case TiffPhotometricType::blackIsZero:
            if (bitsPerSample == 1 && samplesPerPixel == 1) {
                imageType = TiffImageType::bilevel;
            } else if (bitsPerSample == 4 && samplesPerPixel == 1) {
                imageType = TiffImageType::gray4bit;
            } else if (wholeBytes) {
                imageType = samplesPerPixel == 1   ? TiffImageType::gray
                            : samplesPerPixel == 2 ? TiffImageType::grayAlpha
                                                   : TiffImageType::generic;
            }
            break;
        case TiffPhotometricType::rgb:
            if (wholeBytes) {
                imageType = samplesPerPixel == 3   ? TiffImageType::rgb
                            : samplesPerPixel == 4 ? TiffImageType::rgba
                                                   : TiffImageType::generic;
            }
            break;
        case TiffPhotometricType::palette:
            if (samplesPerPixel == 1 && colorMap &&
                (bitsPerSample == 4 || bitsPerSample == 8 || bitsPerSample == 16)) {
                imageType = TiffImageType::palette;
            }
            break;
        case TiffPhotometricType::transparencyMask:
            if (bitsPerSample == 1 && samplesPerPixel == 1) imageType = TiffImageType::bilevel;
            break;
        case TiffPhotometricType::cmyk:
            if (wholeBytes) imageType = TiffImageType::generic;
            // Four inks become three RGB channels. With more than four samples,
            // `describeExtraSamples` sets the count instead, adding one for alpha.
            if (samplesPerPixel == 4) outputChannels = 3;
            break;
        case TiffPhotometricType::yCbCr:
            // Compression 7 is JPEG; such pages are typed as plain RGB and the subsampling fields
            // stay 0.
            if (compression == 7 && bitsPerSample == 8 && samplesPerPixel == 3) {
                imageType = TiffImageType::rgb;
            } else {
                const auto sub = readTagList(kYCbCrSubSampling);
                // Without the tag, chroma is halved both ways, the standard's default. A list of
                // fewer than two elements throws from `at`.
                chromaSubH = sub ? sub->at(0) : 2;
                chromaSubV = sub ? sub->at(1) : 2;
                // Factors of 1 by 1 mean full-size chroma, which is handled like other generic
                // samples; real subsampling is accepted only for three 8-bit samples.
                if (chromaSubH * chromaSubV == 1) {
                    imageType = TiffImageType::generic;
                } else if (bitsPerSample == 8 && samplesPerPixel == 3) {
                    imageType = TiffImageType::yCbCrSub;
                }
            }
            break;
        default:
            if (wholeBytes) imageType = TiffImageType::generic;
            break;
    }
    describeExtraSamples();
}

// The photometric interpretation names a pixel's colour samples. A single sample after them is
// alpha whatever ExtraSamples says: writers leave the tag out or write 0 (unspecified) for their
// masks, and the readers people view such files with take it as alpha. Of two or more further
// samples only the first can be alpha, when ExtraSamples says so (1 or 2); the others (padding,
// further bands) are no part of the picture.
void TiffImage::describeExtraSamples() {
    int64_t colours = 0;
    switch (photometricType) {
        case TiffPhotometricType::whiteIsZero:
        case TiffPhotometricType::blackIsZero:
            colours = 1;
            break;
        case TiffPhotometricType::rgb:
            colours = 3;
            break;
        case TiffPhotometricType::cmyk:
            colours = 4;
            break;
        default:
            // Samples without a colour meaning: the first four, as pixels of four give them.
            if (samplesPerPixel > 4) {
                colourSamples = 4;
                outputChannels = 4;
            }
            return;
    }
    // With no sample beyond the colours, `colourSamples` stays 0 and the channels chosen earlier
    // stand.
    if (samplesPerPixel <= colours) return;
    colourSamples = colours;
    if (samplesPerPixel == colours + 1) {
        alphaSample = true;
    } else if (hasTag(kExtraSamples)) {
        const int64_t first = readTag(kExtraSamples);
        alphaSample = first == 1 || first == 2;
    }
    const bool cmyk = photometricType == TiffPhotometricType::cmyk;
    // RGB of four samples gives 3 + 1 = 4 channels. RGB of five gives 4 when ExtraSamples starts
    // with 1 or 2, otherwise 3. CMYK of five gives 4, since its inks count as three.
    outputChannels = (cmyk ? 3 : colours) + (alphaSample ? 1 : 0);
}

}  // namespace codec
