#pragma once

#include <cstdint>

namespace codec {

// What EXIF data, read wherever a file carries it, may hold: directories of its chain and
// value bytes in all (every value is a copy, and entries may share bytes). Below 1: no limit.
struct ExifLimits {
    int64_t maxDirectories = 64;
    int64_t maxValueBytes = 16777216;
};

}  // namespace codec
