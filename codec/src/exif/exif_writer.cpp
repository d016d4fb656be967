#include "exif/exif_data.h"

namespace codec {

void ExifData::write(OutputBuffer&) const {}

}  // namespace codec
