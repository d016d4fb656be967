#include "exif/exif_data.h"

namespace codec {

void ExifData::read(InputBuffer&) {}

}  // namespace codec
