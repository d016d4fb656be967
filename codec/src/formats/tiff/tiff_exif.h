#pragma once

#include <span>

#include "exif/exif_data.h"

namespace codec {

// The metadata of a TIFF file that travels to the output: the first directory read as EXIF
// (with its EXIF, GPS and interoperability sub-directories), less the tags that describe this
// file's own pixel layout and its ICC profile (which the page's image carries), trimmed of its
// largest values until the block fits one APP1 segment. The later pages' directories are not EXIF
// directories: an output "ifd1" would be read as a thumbnail's.
ExifData tiffExif(std::span<const uint8_t> bytes, const ExifLimits& limits = {});

}  // namespace codec
