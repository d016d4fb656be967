#pragma once

#include <vector>

#include "formats/decode_info.h"
#include "formats/tiff/tiff_image.h"

namespace codec {

// The directories of a TIFF file, in chain order; never empty when read.
class TiffInfo : public DecodeInfo {
  public:
    int signature = 0;
    std::vector<TiffImage> images;
};

}  // namespace codec
