#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "formats/jpeg/jpeg_encoder_file.h"
#include "formats/jpeg/jpeg_encoder_prepared_scan.h"

namespace codec {

class Image;

// An image made ready for encoding at many qualities, for the target-size search: the work that
// does not depend on the quality (pixel reading, alpha blend, colour conversion and, up to
// kJpegPreparedCoefficientPixels or for a moved-in RGB image of any size, the forward DCT) is
// done once here; encode(q) then only quantises and entropy-codes. encode(q) gives exactly the
// bytes of encodeJpg(image, q). The prepared image keeps no reference to the image. It serves one
// thread at a time (it keeps its output buffer between calls).
//
// Made from an image that is no longer needed (moved in), it keeps the image's storage and puts
// part of what it prepares there once the pixels are read, so that the image and the prepared
// data need not both be held whole at once.
class JpegPreparedImage {
  public:
    // Throws what encodeJpg throws for an unencodable image. The preparation and every encode
    // run on up to `threads` threads.
    explicit JpegPreparedImage(const Image& image,
                               int64_t coefficientPixelLimit = kJpegPreparedCoefficientPixels,
                               int threads = jpegEncoderThreads());
    explicit JpegPreparedImage(Image&& image,
                               int64_t coefficientPixelLimit = kJpegPreparedCoefficientPixels,
                               int threads = jpegEncoderThreads());
    ~JpegPreparedImage();

    // The file at one quality. When the last file that encodedLength found within its
    // `stopAfter` was at this quality, its scan is not coded again (the last fitting probe of a
    // size search is the quality it finds).
    std::vector<uint8_t> encode(int quality) const;
    // encode(quality).size(), without making the bytes: what a size search asks for. When that
    // is above `stopAfter`, the coding may stop as soon as the output passes it and give
    // stopAfter + 1 instead: enough to know that the quality does not fit.
    size_t encodedLength(int quality, size_t stopAfter = std::numeric_limits<size_t>::max()) const;
    // Bytes held for the pixels.
    size_t memoryBytes() const { return scan_.memoryBytes(); }
    // Those of them kept in the storage of an image that was moved in.
    size_t reusedBytes() const { return scan_.reusedBytes(); }
    bool keepsCoefficients() const { return scan_.keepsCoefficients(); }

  private:
    int width_;
    int height_;
    int threads_;
    // The image moved in, whose storage the scan may use; empty otherwise.
    std::unique_ptr<Image> storage_;
    JpegMetadata metadata_;
    JpegPreparedScan scan_;
    // Reused by every call: growing new buffers costs more than the coding of large images.
    mutable OutputBuffer out_{true, 8192};
    mutable JpegScanBits bits_;
    // The unstuffed scan of the last file of encodedLength that fitted, and its quality (0 for
    // none).
    mutable JpegPackedBits kept_;
    mutable int keptQuality_ = 0;

    // The file's headers at one quality, in out_.
    void writeHeaders(const JpegQualityTables& tables) const;
};

}  // namespace codec
