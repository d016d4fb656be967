#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exif/ifd_value_type.h"

namespace codec {

// One row of the tag table. The type column is descriptive data; nothing reads it.
struct ExifTag {
    std::string name;
    IfdValueType type;
};

// The tag table: 161 rows in ascending tag order, built on first use.
const std::map<uint16_t, ExifTag>& exifImageTags();

// The name table in tag-table order: every row's name with its number (for "ISOSpeed" only
// the first, 34855), plus "ImageHeight" for 257 right after "ImageLength".
const std::vector<std::pair<std::string, uint16_t>>& exifTagNumbers();

// The number of the tag of that name, or absent for a name the name table lacks.
std::optional<uint16_t> exifTagNumber(std::string_view name);

}  // namespace codec
