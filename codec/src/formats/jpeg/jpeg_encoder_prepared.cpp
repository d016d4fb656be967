#include "formats/jpeg/jpeg_encoder_prepared.h"

#include <utility>

#include "formats/jpeg/jpeg_encoder_image.h"
#include "formats/jpeg/jpeg_encoder_segments.h"
#include "image/image.h"

namespace codec {

namespace {

// The scan of `image`. When `writable` is the image itself, the scan may keep steps in its
// storage, if its rows are 8-bit samples (read in place, or as grey, one row after another).
JpegPreparedScan prepareScan(const Image& image, int64_t coefficientPixelLimit, int threads,
                             Image* writable) {
    checkJpegEncodable(image);
    JpegImageRows rows(image);
    ImageData* data = writable ? writable->data() : nullptr;
    if (data == nullptr || writable->numFrames() != 1 || data->format() != Format::uint8 ||
        data->hasPalette()) {
        return JpegPreparedScan(rows, coefficientPixelLimit, threads);
    }
    return JpegPreparedScan(rows, coefficientPixelLimit, threads, data->buffer(),
                            data->rowStride());
}

}  // namespace

JpegPreparedImage::JpegPreparedImage(const Image& image, int64_t coefficientPixelLimit, int threads)
    : width_(image.width()),
      height_(image.height()),
      threads_(threads),
      metadata_(jpegMetadata(image)),
      scan_(prepareScan(image, coefficientPixelLimit, threads, nullptr)) {}

JpegPreparedImage::JpegPreparedImage(Image&& image, int64_t coefficientPixelLimit, int threads)
    : width_(image.width()),
      height_(image.height()),
      threads_(threads),
      storage_(std::make_unique<Image>(std::move(image))),
      metadata_(jpegMetadata(*storage_)),
      scan_(prepareScan(*storage_, coefficientPixelLimit, threads, storage_.get())) {
    // Only the storage is still needed, and only when the scan uses it.
    if (scan_.reusedBytes() == 0) storage_.reset();
}

JpegPreparedImage::~JpegPreparedImage() = default;

bool JpegPreparedImage::write(int quality, size_t stopAfter) const {
    const JpegQualityTables tables(quality);
    out_.rewind();
    writeJpegHeaders(out_, width_, height_, metadata_, tables);
    if (!scan_.encode(out_, tables.scanTables(), threads_, stopAfter)) return false;
    writeJpegMarker(out_, 0xD9);
    return true;
}

std::vector<uint8_t> JpegPreparedImage::encode(int quality) const {
    if (keptQuality_ != 0 && keptQuality_ == clampQuality(quality)) return kept_.takeBytes();
    write(quality);
    return out_.takeBytes();
}

size_t JpegPreparedImage::encodedLength(int quality, size_t stopAfter) const {
    if (!write(quality, stopAfter)) return stopAfter + 1;
    std::swap(out_, kept_);
    keptQuality_ = clampQuality(quality);
    return kept_.length();
}

}  // namespace codec
