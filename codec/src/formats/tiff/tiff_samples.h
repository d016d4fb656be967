#pragma once

#include <cstdint>
#include <span>

#include "formats/tiff/tiff_image.h"
#include "image/image.h"

namespace codec {

// Where one tile's samples go and how they are read.
struct TiffTileSamples {
    std::span<const uint8_t> data;  // the tile's bytes, rows of tileWidth pixels
    // Bytes the tile holds: past data.size() they read as 0 (the rest of a zero-filled buffer).
    int64_t length = 0;
    bool bigEndian = false;  // byte order of the samples in data
    int64_t left = 0;        // the tile's first page column
    int64_t top = 0;         // the tile's first page row
};

// Writes one tile's samples into the page as the page's description says: every tile row
// consumes tileWidth pixels, pixels right of the page are dropped, rows below it are not read,
// and reading stops at the end of the data (a pixel cut by it is a std::out_of_range). Whole
// rows are copied where the samples map one to one onto the page's channels; other layouts go
// through writeTileSamplesPlain.
void writeTileSamples(const TiffImage& page, const TiffTileSamples& tile, Image& image);

// Whether a tile's decompressed rows, in the given byte order, are the page's stored rows byte
// for byte, so that a strip can be decompressed straight into the page.
bool tiffRowsAreStorage(const TiffImage& page, const Image& image, bool bigEndian);

// The same, pixel by pixel through the storage's setters: the reference for the row copy.
void writeTileSamplesPlain(const TiffImage& page, const TiffTileSamples& tile, Image& image);

}  // namespace codec
