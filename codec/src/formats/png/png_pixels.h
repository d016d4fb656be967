#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/png/png_info.h"
#include "image/image.h"

namespace codec {

// PNG channels per pixel of a colour type: 0 -> 1, 2 -> 3, 3 -> 1, 4 -> 2, 6 -> 4, else 3.
int pngChannels(int colorType);

// Decodes the pixels of one width x height frame from its compressed data (the pieces form one
// zlib stream) with the colour type, bit depth, palette, transparency and interlace method of
// `info`: inflated row by row, unfiltered with two rows held, de-interlaced and stored; rows
// that the storage holds byte for byte may instead be inflated whole into a buffer of at most
// maxBufferBytes that becomes the storage, with the same result. The image carries no
// metadata. Nothing when the stream is damaged or ends before the last row; a filter type
// above 4 or a tRNS chunk too short for its keys throws.
std::optional<Image> decodePngPixels(const PngInfo& info, int64_t width, int64_t height,
                                     std::vector<std::span<const uint8_t>> compressed,
                                     int64_t maxBufferBytes);

}  // namespace codec
