/*
 * Builds a whole baseline JPEG file in memory from rows of pixels. JpegQualityTables derives once
 * whatever depends on the quality. encodeJpegFile then puts the headers, the entropy-coded scan
 * and the end marker, in that order, into one buffer kept per thread. Headers and scan draw on the
 * same tables object, so the quantisation the file declares is the one its coefficients were coded
 * with.
 */
#include "formats/jpeg/jpeg_encoder_file.h"

#include <string>

#include "formats/jpeg/jpeg_encoder_dct.h"
#include "formats/jpeg/jpeg_encoder_segments.h"
#include "util/image_exception.h"

namespace codec {

namespace {

std::array<float, 64> toZigzag(const std::array<float, 64>& natural) {
    std::array<float, 64> zigzag{};
    for (int n = 0; n < 64; ++n) zigzag[kNaturalToZigzag[n]] = natural[n];
    return zigzag;
}

}  // namespace

// The function-local static is built on the first call, once even when several threads arrive
// together.
const JpegStandardHuffman& jpegStandardHuffman() {
    static const JpegStandardHuffman tables = {computeHuffmanTable(kDcLuminanceDefinition),
                                               computeHuffmanTable(kAcLuminanceDefinition),
                                               computeHuffmanTable(kDcChrominanceDefinition),
                                               computeHuffmanTable(kAcChrominanceDefinition)};
    return tables;
}

// Members initialise in declaration order, which the header must keep: the quality is clamped
// first, the quantisers need it, and the divisors need the quantisers.
JpegQualityTables::JpegQualityTables(int quality)
    : quality_(clampQuality(quality)),
      yQuant_(scaledQuantTable(kLuminanceQuantBase, quality_)),
      uvQuant_(scaledQuantTable(kChrominanceQuantBase, quality_)),
      yDivisors_(quantDivisors(yQuant_)),
      uvDivisors_(quantDivisors(uvQuant_)) {
    const JpegStandardHuffman& huffman = jpegStandardHuffman();
    // The Huffman entries are pointers into the static tables, so they stay valid however long
    // this object lives.
    scan_ = {toZigzag(yDivisors_),
             toZigzag(uvDivisors_),
             &huffman.ydc,
             &huffman.yac,
             &huffman.uvdc,
             &huffman.uvac,
             widenJpegDivisors(yDivisors_),
             widenJpegDivisors(uvDivisors_),
             yQuant_,
             uvQuant_};
}

void checkJpegSides(int width, int height) {
    if (width > kJpegMaxSide || height > kJpegMaxSide) {
        throw ImageException("Cannot encode an image of " + std::to_string(width) + "x" +
                             std::to_string(height) + " as JPEG: the largest side is " +
                             std::to_string(kJpegMaxSide));
    }
}

void writeJpegHeaders(OutputBuffer& out, int width, int height, const JpegMetadata& metadata,
                      const JpegQualityTables& tables) {
    // Checked before the first marker, so a rejected size leaves the buffer untouched.
    checkJpegSides(width, height);
    writeJpegMarker(out, 0xD8);
    writeJpegApp0(out);
    if (!metadata.exif.empty()) writeJpegExif(out, metadata.exif);
    if (metadata.icc) writeJpegIccProfile(out, *metadata.icc);
    writeJpegDqt(out, tables.yQuant(), tables.uvQuant());
    writeJpegSof0(out, width, height);
    writeJpegDht(out);
    writeJpegSos(out);
}

std::vector<uint8_t> encodeJpegFile(JpegPixelRows& rows, const JpegMetadata& metadata,
                                    const JpegQualityTables& tables) {
    // A buffer kept per thread: growing a new one (zero-filled, copied on each growth) costs
    // more than the whole entropy coding on large images. Very large ones are not kept.
    thread_local OutputBuffer out(true, 8192);
    // Rewinding at the start also covers an earlier call on this thread that threw partway.
    out.rewind();
    writeJpegHeaders(out, rows.width, rows.height, metadata, tables);
    encodeJpegScan(out, rows, tables.scanTables());
    writeJpegMarker(out, 0xD9);
    std::vector<uint8_t> bytes = out.takeBytes();
    // A buffer of exactly 64 MiB is still kept; only a larger one is replaced.
    if (out.capacity() > kJpegMaxKeptBuffer) out = OutputBuffer(true, 8192);
    return bytes;
}

}  // namespace codec
