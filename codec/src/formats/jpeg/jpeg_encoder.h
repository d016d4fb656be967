#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "formats/encoder.h"
#include "formats/jpeg/jpeg_encoder_file.h"

namespace codec {

class ExifData;
class Image;

// Throws ImageException("Cannot encode an empty image") for an image without pixel data or with
// a width or height below 1.
void checkEncode(const Image& image);

// The baseline JPEG encoder: JFIF, the image's EXIF block and ICC profile, three components at
// 4:4:4, the standard quantisation tables scaled by the quality and the standard Huffman tables.
// Only the first frame is encoded; an alpha channel is blended over the image's background
// colour (white without one). The output is a pure function of the image and the quality.
class JpegEncoder : public Encoder {
  public:
    explicit JpegEncoder(int quality = 100);

    // Clamps to 1..100 and rebuilds the quantisation and divisor tables when it changes.
    void setQuality(int quality);
    int quality() const { return tables_->quality(); }

    // The whole file. Throws ImageException for an empty image and for a side above 65,535
    // (which SOF0 cannot hold), before anything is written.
    std::vector<uint8_t> encode(const Image& image) override;

    // In zigzag order, as written in DQT.
    const std::array<uint8_t, 64>& yQuant() const { return tables_->yQuant(); }
    const std::array<uint8_t, 64>& uvQuant() const { return tables_->uvQuant(); }
    // Natural order.
    const std::array<float, 64>& yDivisors() const { return tables_->yDivisors(); }
    const std::array<float, 64>& uvDivisors() const { return tables_->uvDivisors(); }

  private:
    // The quantisation and divisor tables of the current quality.
    std::optional<JpegQualityTables> tables_;
};

// Whether the EXIF block of the data, or of the image, fits the one APP1 segment the encoder writes
// it in (true without one). A block that does not fit is left out of the file whole, orientation
// and all.
bool jpegExifFits(const ExifData& exif);
bool jpegExifFits(const Image& image);

// JpegEncoder(quality).encode(image).
std::vector<uint8_t> encodeJpg(const Image& image, int quality = 100);

}  // namespace codec
