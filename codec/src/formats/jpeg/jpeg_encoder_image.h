#pragma once

#include <memory>
#include <vector>

#include "formats/jpeg/jpeg_encoder_file.h"
#include "formats/jpeg/jpeg_encoder_scan.h"

namespace codec {

class Image;

// The encoder's view of an Image's first frame as 8-bit rows. 8-bit storage of three or more
// channels is read in place; every other storage is converted row by row: palette colours, a
// grey value for all three of R, G, B, other formats converted to 8 bits. Alpha is taken only
// from pixels of four or more channels and blended over the background colour.
class JpegImageRows : public JpegPixelRows {
  public:
    explicit JpegImageRows(const Image& image);
    ~JpegImageRows() override;
    const uint8_t* row(int y) override;

  private:
    const Image& image_;
    bool direct_ = false;
    std::vector<uint8_t> scratch_;
    struct Cursor;
    std::unique_ptr<Cursor> cursor_;
};

// The EXIF block (when the image has EXIF data holding a value) and the plain ICC profile bytes
// (when it has a profile), without changing the image: a deflated profile is inflated into a
// copy. A profile whose inflated size passes the profile limit is left out.
JpegMetadata jpegMetadata(const Image& image);

// checkEncode, then the side limit: everything that makes an image unencodable.
void checkJpegEncodable(const Image& image);

}  // namespace codec
