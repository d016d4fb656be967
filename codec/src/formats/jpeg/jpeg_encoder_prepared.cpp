#include "formats/jpeg/jpeg_encoder_prepared.h"

#include <span>
#include <utility>

#include "formats/jpeg/jpeg_encoder_image.h"
#include "formats/jpeg/jpeg_encoder_segments.h"
#include "formats/jpeg/jpeg_encoder_stuffing.h"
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

void JpegPreparedImage::writeHeaders(const JpegQualityTables& tables) const {
    out_.rewind();
    writeJpegHeaders(out_, width_, height_, metadata_, tables);
}

std::vector<uint8_t> JpegPreparedImage::encode(int quality) const {
    const JpegQualityTables tables(quality);
    const JpegPackedBits* scan = &kept_;
    if (keptQuality_ == 0 || keptQuality_ != tables.quality()) {
        scan_.code(bits_, tables.scanTables(), threads_);
        scan = &bits_.scan;
    } else {
        // The last probe's storage is not needed for the kept scan: the file takes its place.
        bits_ = JpegScanBits();
    }
    writeHeaders(tables);
    // The file is written once, into storage of its exact size.
    const std::span<const uint8_t> unstuffed = scan->bytes();
    OutputBuffer file(true, out_.length() + unstuffed.size() + countJpegStuffing(unstuffed) + 2);
    file.writeBytes(out_.getBytes());
    writeJpegStuffed(file, unstuffed);
    writeJpegMarker(file, 0xD9);
    return file.releaseBytes();
}

size_t JpegPreparedImage::encodedLength(int quality, size_t stopAfter) const {
    const JpegQualityTables tables(quality);
    writeHeaders(tables);
    // The headers and the end marker around the scan.
    const size_t fixed = out_.length() + 2;
    if (fixed > stopAfter) return stopAfter + 1;
    if (!scan_.code(bits_, tables.scanTables(), threads_, stopAfter - fixed)) {
        return stopAfter + 1;
    }
    const std::span<const uint8_t> unstuffed = bits_.scan.bytes();
    const size_t length = fixed + unstuffed.size() + countJpegStuffing(unstuffed);
    if (length <= stopAfter) {
        bits_.scan.swap(kept_);
        keptQuality_ = tables.quality();
    }
    return length;
}

}  // namespace codec
