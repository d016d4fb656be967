/*
 * Picks the compressor for a part's compression type and holds the arithmetic its implementations
 * share. linesPerBlock gives the block height that create falls back on, and exrBlockReach bounds
 * what stored bytes can expand to without expanding them. setBounds and numSamples then serve the
 * compressors while they expand a block: the first clips it to the part, the second counts a
 * subsampled channel's samples.
 */
#include "formats/exr/exr_compressor.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "formats/exr/exr_b44_compressor.h"
#include "formats/exr/exr_part.h"
#include "formats/exr/exr_piz_compressor.h"
#include "formats/exr/exr_pxr24_compressor.h"
#include "formats/exr/exr_rle_compressor.h"
#include "formats/exr/exr_zip_compressor.h"
#include "util/image_exception.h"

namespace codec {

std::string toString(ExrCompressorType type) {
    static constexpr const char* kNames[] = {"none", "rle",   "zips", "zip",
                                             "piz",  "pxr24", "b44",  "b44a"};
    // The mask keeps the index inside the eight names even for a value outside the enumeration.
    return std::string("ExrCompressorType.") + kNames[static_cast<int>(type) & 7];
}

int ExrCompressor::linesPerBlock(ExrCompressorType type) {
    switch (type) {
        case ExrCompressorType::none:
        case ExrCompressorType::rle:
        case ExrCompressorType::zips:
            return 1;
        case ExrCompressorType::zip:
        case ExrCompressorType::pxr24:
            return 16;
        case ExrCompressorType::piz:
        case ExrCompressorType::b44:
        case ExrCompressorType::b44a:
            return 32;
    }
    return 1;
}

int64_t exrBlockReach(ExrCompressorType type, int64_t size) {
    if (size <= 0) return 0;
    // Computes size * perByte + slack, or the largest 64-bit value when that would overflow;
    // dividing first keeps the test itself from overflowing. For rle, 10 stored bytes give 10 * 64
    // + 128 = 768.
    auto bounded = [size](int64_t perByte, int64_t slack) {
        return size > (std::numeric_limits<int64_t>::max() - slack) / perByte
                   ? std::numeric_limits<int64_t>::max()
                   : size * perByte + slack;
    };
    switch (type) {
        case ExrCompressorType::none:
            return size;
        case ExrCompressorType::rle:
            return bounded(64, 128);
        case ExrCompressorType::zips:
        case ExrCompressorType::zip:
            return bounded(1032, 1024);
        // The factor is deflate's 1032 times 4/3, which is 1376.
        case ExrCompressorType::pxr24:
            // 24-bit floats come back as 32 bits.
            return bounded(1376, 2048);
        case ExrCompressorType::b44:
        case ExrCompressorType::b44a:
            // 32 bytes from 3 is just under 11 for each byte.
            return bounded(11, 64);
        default:
            return std::numeric_limits<int64_t>::max();
    }
}

// The compressor keeps a pointer to part, so part must outlive it.
std::unique_ptr<ExrCompressor> ExrCompressor::create(ExrCompressorType type, const ExrPart& part,
                                                     int64_t maxScanLineSize,
                                                     std::optional<int> numScanLines) {
    const int lines = numScanLines.value_or(linesPerBlock(type));
    switch (type) {
        case ExrCompressorType::rle:
            // Takes no line count, so a numScanLines given by the caller has no effect for rle.
            return std::make_unique<InternalExrRleCompressor>(part, maxScanLineSize);
        case ExrCompressorType::zips:
        case ExrCompressorType::zip:
            return std::make_unique<InternalExrZipCompressor>(part, maxScanLineSize, lines);
        case ExrCompressorType::piz:
            return std::make_unique<InternalExrPizCompressor>(part, maxScanLineSize, lines);
        case ExrCompressorType::pxr24:
            return std::make_unique<InternalExrPxr24Compressor>(part, maxScanLineSize, lines);
        case ExrCompressorType::b44:
        case ExrCompressorType::b44a:
            return std::make_unique<InternalExrB44Compressor>(part, maxScanLineSize, lines,
                                                              type == ExrCompressorType::b44a);
        case ExrCompressorType::none:
            break;
    }
    // Uncompressed parts end here too, so a caller must handle "none" without asking for a
    // compressor.
    throw ImageException("Invalid compression type: " + codec::toString(type));
}

// Counts the multiples of sampling from min to max, for min of 0 or more. With sampling 2, 3 to 8
// gives 4 - 1 + 0 = 3 (4, 6, 8); from 4 it gives 4 - 2 + 1 = 3, as min is itself a multiple.
int64_t InternalExrCompressor::numSamples(int64_t sampling, int64_t min, int64_t max) {
    if (sampling == 0) throw std::invalid_argument("EXR channel sampling of 0");
    const int64_t a = min / sampling;
    const int64_t b = max / sampling;
    return b - a + (a * sampling >= min ? 1 : 0);
}

InternalExrCompressor::BlockBounds InternalExrCompressor::setBounds(int x, int y,
                                                                    std::optional<int> w,
                                                                    std::optional<int> h) {
    const int64_t width = w.value_or(part->width);
    // The default height comes from the part, not from the line count this compressor was made
    // with.
    const int64_t height = h.value_or(part->linesInBuffer);
    // The sum is 64-bit because width is, so it cannot overflow int before the clip. In a part 100
    // wide, a 64-wide tile at x = 64 gets maxX = min(127, 99) = 99 and a decodedWidth of 36.
    const int maxX = static_cast<int>(std::min<int64_t>(x + width - 1, part->width - 1));
    const int maxY = static_cast<int>(std::min<int64_t>(y + height - 1, part->height - 1));
    decodedWidth = maxX - x + 1;
    decodedHeight = maxY - y + 1;
    return {maxX, maxY};
}

}  // namespace codec
