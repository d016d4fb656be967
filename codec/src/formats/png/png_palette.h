#pragma once

#include <memory>

#include "formats/png/png_info.h"
#include "image/palette.h"

namespace codec {

// The palette of a frame: from PLTE (with alpha from tRNS) for an indexed file, a grey ramp
// spanning 0 to 255 with the tRNS keys transparent for a greyscale file of 8 bits or less with
// tRNS, else none (nullptr).
std::shared_ptr<Palette> makePngPalette(const PngInfo& info);

}  // namespace codec
