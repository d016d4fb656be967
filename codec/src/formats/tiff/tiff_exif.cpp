#include "formats/tiff/tiff_exif.h"

#include <algorithm>
#include <array>

#include "formats/jpeg/jpeg_encoder.h"
#include "formats/tiff/tiff_image.h"
#include "util/input_buffer.h"

namespace codec {

namespace {

// Tags that locate or describe the strips, tiles and samples of the TIFF itself, or that
// point at other parts of it: meaningless (or wrong) beside another file's pixels.
constexpr std::array<uint16_t, 31> kLayoutTags = {
    254,  // NewSubfileType
    255,  // SubfileType
    256,  // ImageWidth
    257,  // ImageLength
    258,  // BitsPerSample
    259,  // Compression
    262,  // PhotometricInterpretation
    263,  // Thresholding
    266,  // FillOrder
    273,  // StripOffsets
    277,  // SamplesPerPixel
    278,  // RowsPerStrip
    279,  // StripByteCounts
    280,  // MinSampleValue
    281,  // MaxSampleValue
    284,  // PlanarConfiguration
    292,  // T4Options
    293,  // T6Options
    317,  // Predictor
    320,  // ColorMap
    322,  // TileWidth
    323,  // TileLength
    324,  // TileOffsets
    325,  // TileByteCounts
    330,  // SubIFDs
    338,  // ExtraSamples
    339,  // SampleFormat
    347,  // JPEGTables
    513,  // JPEGInterchangeFormat
    514,  // JPEGInterchangeFormatLength
    530,  // YCbCrSubSampling
};

// The entry whose value takes the most bytes, in the directory or its sub-directories.
bool removeLargest(IfdDirectory& root) {
    IfdDirectory* owner = nullptr;
    uint16_t tag = 0;
    size_t largest = 0;
    auto visit = [&](IfdDirectory& dir) {
        for (const auto& e : dir.entries()) {
            const size_t size = e.value->toData().size();
            if (owner == nullptr || size > largest) {
                owner = &dir;
                tag = e.tag;
                largest = size;
            }
        }
    };
    visit(root);
    for (const auto& sub : root.sub.directories()) visit(*sub.directory);
    if (owner == nullptr) return false;
    owner->remove(tag);
    return true;
}

}  // namespace

ExifData tiffExif(std::span<const uint8_t> bytes, const ExifLimits& limits) {
    InputBuffer input(bytes);
    const ExifData all = ExifData::fromInputBuffer(input, limits);
    ExifData exif;
    const IfdDirectory* first = all.find("ifd0");
    if (first == nullptr) return exif;
    IfdDirectory ifd0 = *first;
    for (uint16_t tag : kLayoutTags) ifd0.remove(tag);
    // The profile travels as the image's own (or stays behind when it is not for its pixels).
    ifd0.remove(static_cast<uint16_t>(kTiffIccProfileTag));
    exif.set("ifd0", std::move(ifd0));
    while (!jpegExifFits(exif) && removeLargest(exif["ifd0"])) {
    }
    return exif;
}

}  // namespace codec
