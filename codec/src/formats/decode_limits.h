#pragma once

#include <cstdint>
#include <string_view>

namespace codec {

// What EXIF data, read wherever a file carries it, may hold: directories of its chain and
// value bytes in all (every value is a copy, and entries may share bytes). Below 1: no limit.
struct ExifLimits {
    int64_t maxDirectories = 64;
    int64_t maxValueBytes = 16777216;
};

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

    // The EXIF data of the file.
    ExifLimits exif{};

    // The sides an image can have at all (its storage is indexed by int).
    static constexpr int64_t maxSide = 2147483647;
};

// Throws an ImageException ("<what> of N bytes exceed the maximum of M bytes") when `bytes`
// (negative counts as past every limit) passes `maxBytes`, before the caller allocates them.
void checkBytes(int64_t bytes, int64_t maxBytes, std::string_view what);

}  // namespace codec
