#pragma once

#include "image/image_data.h"

namespace codec {

// The byte path of Image::convert into storage without palette of 8 bits or more (dst, the same
// size as src): palette storage of any index width, through a table of every index converted
// once; and 8-bit storage of 1 to 4 channels into 8-bit storage. Gives exactly what
// convertColor gives pixel by pixel. Returns false, writing nothing, for any other pair.
bool convertBytes(const ImageData& src, ImageData& dst, double alpha);

}  // namespace codec
