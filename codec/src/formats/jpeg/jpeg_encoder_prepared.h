#pragma once

#include <cstdint>
#include <vector>

#include "formats/jpeg/jpeg_encoder_file.h"
#include "formats/jpeg/jpeg_encoder_scan.h"

namespace codec {

class Image;

// An image made ready for encoding at many qualities, for the target-size search: the work that
// does not depend on the quality (pixel reading, alpha blend, colour conversion and, up to
// kJpegPreparedCoefficientPixels, the forward DCT) is done once here; encode(q) then only
// quantises and entropy-codes. encode(q) gives exactly the bytes of encodeJpg(image, q).
// The prepared image keeps no reference to the image. It serves one thread at a time (it keeps
// its output buffer between calls).
class JpegPreparedImage {
  public:
    // Throws what encodeJpg throws for an unencodable image.
    explicit JpegPreparedImage(const Image& image,
                               int64_t coefficientPixelLimit = kJpegPreparedCoefficientPixels);

    std::vector<uint8_t> encode(int quality) const;
    // encode(quality).size(), without making the bytes: what a size search asks for.
    size_t encodedLength(int quality) const;
    // Bytes held for the pixels.
    size_t memoryBytes() const { return scan_.memoryBytes(); }
    bool keepsCoefficients() const { return scan_.keepsCoefficients(); }

  private:
    int width_;
    int height_;
    JpegMetadata metadata_;
    JpegPreparedScan scan_;
    // Reused by every call: growing a new buffer costs more than the coding of large images.
    mutable OutputBuffer out_{true, 8192};

    void write(int quality) const;
};

}  // namespace codec
