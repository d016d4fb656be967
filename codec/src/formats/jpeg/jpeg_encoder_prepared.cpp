#include "formats/jpeg/jpeg_encoder_prepared.h"

#include "formats/jpeg/jpeg_encoder_image.h"
#include "formats/jpeg/jpeg_encoder_segments.h"
#include "image/image.h"

namespace codec {

namespace {

JpegPreparedScan prepareScan(const Image& image, int64_t coefficientPixelLimit) {
    checkJpegEncodable(image);
    JpegImageRows rows(image);
    return JpegPreparedScan(rows, coefficientPixelLimit);
}

}  // namespace

JpegPreparedImage::JpegPreparedImage(const Image& image, int64_t coefficientPixelLimit)
    : width_(image.width()),
      height_(image.height()),
      scan_(prepareScan(image, coefficientPixelLimit)) {
    metadata_ = jpegMetadata(image);
}

void JpegPreparedImage::write(int quality) const {
    const JpegQualityTables tables(quality);
    out_.rewind();
    writeJpegHeaders(out_, width_, height_, metadata_, tables);
    scan_.encode(out_, tables.scanTables());
    writeJpegMarker(out_, 0xD9);
}

std::vector<uint8_t> JpegPreparedImage::encode(int quality) const {
    write(quality);
    return out_.takeBytes();
}

size_t JpegPreparedImage::encodedLength(int quality) const {
    write(quality);
    return out_.length();
}

}  // namespace codec
