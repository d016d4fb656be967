#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/jpeg/jpeg_encoder_scan.h"
#include "formats/jpeg/jpeg_encoder_tables.h"
#include "util/output_buffer.h"

namespace codec {

// What the encoder writes besides the pixels: the EXIF block (a TIFF structure; empty for none)
// and the ICC profile's bytes (absent for none).
struct JpegMetadata {
    std::vector<uint8_t> exif;
    std::optional<std::vector<uint8_t>> icc;
};

// The tables of one quality, as the file and the scan use them.
class JpegQualityTables {
  public:
    explicit JpegQualityTables(int quality);

    int quality() const { return quality_; }
    const std::array<uint8_t, 64>& yQuant() const { return yQuant_; }
    const std::array<uint8_t, 64>& uvQuant() const { return uvQuant_; }
    // Natural order.
    const std::array<float, 64>& yDivisors() const { return yDivisors_; }
    const std::array<float, 64>& uvDivisors() const { return uvDivisors_; }
    // Divisors in zigzag order and the standard Huffman tables, for the scan.
    const JpegScanTables& scanTables() const { return scan_; }

  private:
    int quality_;
    std::array<uint8_t, 64> yQuant_;
    std::array<uint8_t, 64> uvQuant_;
    std::array<float, 64> yDivisors_;
    std::array<float, 64> uvDivisors_;
    JpegScanTables scan_;
};

// The four standard Huffman tables, built once.
struct JpegStandardHuffman {
    HuffmanTable ydc, yac, uvdc, uvac;
};
const JpegStandardHuffman& jpegStandardHuffman();

// Throws ImageException when a side is above 65,535, which SOF0 cannot hold.
void checkJpegSides(int width, int height);

// Everything before the scan data: SOI, APP0, APP1 (when the EXIF block is not empty and fits),
// APP2 (when there is a profile), DQT, SOF0, DHT, SOS. Throws ImageException for a side above
// 65,535.
void writeJpegHeaders(OutputBuffer& out, int width, int height, const JpegMetadata& metadata,
                      const JpegQualityTables& tables);

// Output buffers above this capacity are released after an encode instead of being reused.
inline constexpr size_t kJpegMaxKeptBuffer = size_t{64} << 20;

// The whole file for `rows`: headers, scan data, EOI.
std::vector<uint8_t> encodeJpegFile(JpegPixelRows& rows, const JpegMetadata& metadata,
                                    const JpegQualityTables& tables);

}  // namespace codec
