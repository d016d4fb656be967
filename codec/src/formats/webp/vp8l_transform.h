#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace codec {

enum class VP8LImageTransformType { predictor, crossColor, subtractGreen, colorIndexing };

// "VP8LImageTransformType.predictor"
std::string toString(VP8LImageTransformType type);

// One transform of a lossless image and its data; the inverse operations undo it in place on
// rows of pixels (alpha bits 24-31, red 16-23, green 8-15, blue 0-7).
class VP8LTransform {
  public:
    VP8LImageTransformType type = VP8LImageTransformType::predictor;
    int xsize = 0;  // image width when the transform was read
    int ysize = 0;
    // Predictor and cross-colour: one value per tile; colour indexing: the expanded table.
    std::vector<uint32_t> data;
    int bits = 0;  // tile size bits, or pixels bundled per index (colour indexing)

    // Undoes the transform in place for rows startRow to endRow - 1, stored from `rows` on with
    // xsize pixels each (colour indexing: packed rows in, xsize pixels per row out, so `rows`
    // must have room for the whole rows). The predictor reads the row just before `rows` (the
    // previous batch's last row) and leaves its own last row there for the next batch.
    void inverseTransform(int startRow, int endRow, uint32_t* rows) const;
    // Colour indexing on the alpha path: index bytes to the green bytes of the table.
    void colorIndexInverseTransformAlpha(int startRow, int endRow, const uint8_t* src,
                                         uint8_t* dst) const;

    void predictorInverseTransform(int startRow, int endRow, uint32_t* out) const;
    void colorSpaceInverseTransform(int startRow, int endRow, uint32_t* out) const;
    void colorIndexInverseTransform(int startRow, int endRow, uint32_t* rows) const;
    static void addGreenToBlueAndRed(uint32_t* pixels, int count);
};

// (size + 2^bits - 1) >> bits
inline int subSampleSize(int size, int bits) {
    return (size + (1 << bits) - 1) >> bits;
}

// The colour-table sub-image turned into the table of 2^(8 >> bits) entries: each entry after
// the first adds the previous one per channel; entries from numColors on are transparent black.
std::vector<uint32_t> expandColorMap(const std::vector<uint32_t>& subImage, int numColors,
                                     int bits);

}  // namespace codec
