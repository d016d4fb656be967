#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "exif/exif_limits.h"

namespace codec {

// What one decode may allocate or repeat on the strength of the numbers in a file, in one
// place: every decoder and decompressor checks a header's sizes and counts against these
// before it allocates or loops from them, so that a few bytes cannot ask for more than the
// largest file the limits let through. A limit below 1 means no limit.
struct DecodeLimits {
    static constexpr int64_t defaultMaxPixels = 268435456;  // 2^28
    // 2^28 pixels of four 32-bit channels.
    static constexpr int64_t defaultMaxBytes = int64_t{1} << 32;

    // Pixels of one image, and of all frames, pages or layers of one file.
    int64_t maxPixels = defaultMaxPixels;
    // Bytes of decoded image storage over all frames, pages or layers of one file.
    int64_t maxImageBytes = defaultMaxBytes;
    // Bytes of any one buffer that compressed data expands into before it becomes pixels.
    int64_t maxBufferBytes = defaultMaxBytes;
    // Directories of a chain (TIFF pages). Frames need no count of their own: every composed
    // frame counts its canvas against maxPixels.
    int64_t maxDirectories = 1024;
    // Scans of a JPEG frame.
    int64_t maxScans = 1000;
    // PSD planes: at most this many bytes a byte of the file (a run-length packet expands 64
    // times), and never less than maxPlaneBytesOfAnyFile.
    int64_t maxPlaneBytesPerFileByte = 128;
    int64_t maxPlaneBytesOfAnyFile = 16777216;
    // Bytes that a deflated ICC profile is expanded to when it is written out again.
    int64_t maxIccProfileBytes = 16777216;

    // The EXIF data of the file.
    ExifLimits exif{};

    // The sides an image can have at all (its storage is indexed by int).
    static constexpr int64_t maxSide = 2147483647;
};

// Throws an ImageException ("<what> of N bytes exceed the maximum of M bytes") when `bytes`
// (negative counts as past every limit) passes `maxBytes`, before the caller allocates them.
void checkBytes(int64_t bytes, int64_t maxBytes, std::string_view what);

// A running total of the bytes that one file's compressed data expands to (inflated, unpacked
// or decoded before they become pixels), beside the pixel budget, so that a small file cannot
// ask for more memory than a decoded image of the largest size could hold.
class ByteBudget {
  public:
    static constexpr int64_t defaultMaxBytes = DecodeLimits::defaultMaxBytes;

    explicit ByteBudget(std::string label, int64_t maxBytes = defaultMaxBytes)
        : maxBytes(maxBytes), label(std::move(label)) {}

    // Adds `bytes` (negative counts as a claim past every limit); throws an ImageException
    // ("<label> exceed the maximum of N bytes") once the total passes the limit, before the
    // caller allocates. A limit below 1 means no limit.
    void add(int64_t bytes);
    // What may still be added, or the largest 64-bit value without a limit.
    int64_t remaining() const;

    int64_t maxBytes;
    std::string label;
    int64_t total = 0;
};

}  // namespace codec
