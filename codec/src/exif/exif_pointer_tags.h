#pragma once

#include <array>
#include <cstdint>

#include "exif/exif_data.h"

namespace codec {

// The header that starts a block: byte order, magic number and the first directory's offset.
inline constexpr int64_t kExifHeaderSize = 8;

// A directory's pointer to a sub-directory, and the name the sub-directory is kept under.
struct ExifPointerTag {
    int tag;
    const char* name;
};

// In the order the reader follows them and the writer adds them.
inline constexpr std::array<ExifPointerTag, 3> kExifPointerTags = {{
    {ExifData::kExifPointerTag, "exif"},
    {ExifData::kInteropPointerTag, "interop"},
    {ExifData::kGpsPointerTag, "gps"},
}};

}  // namespace codec
