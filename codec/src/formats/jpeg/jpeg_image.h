#pragma once

#include <cstdint>
#include <vector>

#include "image/image.h"

namespace codec {

class JpegData;
struct JpegColorRow;

// Writes reconstructed rows of a JPEG frame into the output image as 8-bit RGB, turned upright
// by the EXIF orientation as they are written: each source pixel goes to a precomputed start
// plus steps for x + 1 and y + 1, so there is no second pass over the pixels.
class JpegImageWriter {
  public:
    explicit JpegImageWriter(JpegData& data);

    // Writes source rows firstRow to endRow - 1 from the parser's component planes.
    void writeRows(int firstRow, int endRow);

    // 8-bit RGB, with the parser's EXIF data less the orientation tag and its ICC profile.
    Image image;

  private:
    // YCbCr rows: subsampled planes replicated to full width (once per source line and call),
    // converted into the image, or through rgb_ when the orientation spreads a row's pixels.
    void writeYccRow(const JpegColorRow& row);

    JpegData& data_;
    int width_;
    int height_;
    uint8_t* out_;
    int64_t start_ = 0;
    int64_t xStep_ = 3;
    int64_t yStep_ = 0;
    std::vector<uint8_t> replicated_[3];
    const uint8_t* replicatedSource_[3] = {};
    std::vector<uint8_t> scratch_;
    std::vector<uint8_t> rgb_;
};

}  // namespace codec
