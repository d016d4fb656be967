#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace codec {

struct VP8LKernels;

// The transforms' kernels, each a plain form and, where it pays, an SSE2 twin with the same
// results (the plain form where SSE2 is missing); the decoder reaches them through VP8LKernels.
//
// One predictor mode over [x, xEnd) of a row: each pixel gets the mode's prediction from its
// left neighbour and the row above (`top`, which reaches one pixel past xEnd) added.
using VP8LPredictorAdd = void (*)(uint32_t* row, const uint32_t* top, int x, int xEnd);
// Modes 0 to 15 (14 and 15 behave as 0).
extern const std::array<VP8LPredictorAdd, 16> vp8lPredictorAddPlain;
std::array<VP8LPredictorAdd, 16> vp8lPredictorAddSse2();
// The subtract-green transform undone: green added to red and blue.
void addGreenToBlueAndRedPlain(uint32_t* pixels, int count);
void addGreenToBlueAndRedSse2(uint32_t* pixels, int count);
// The colour transform undone with one tile's multipliers (green-to-red in bits 0-7,
// green-to-blue in 8-15, red-to-blue in 16-23).
void colorTransformInversePlain(uint32_t multipliers, uint32_t* pixels, int count);
void colorTransformInverseSse2(uint32_t multipliers, uint32_t* pixels, int count);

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
    void inverseTransform(int startRow, int endRow, uint32_t* rows,
                          const VP8LKernels& kernels) const;
    // Colour indexing on the alpha path: index bytes to the green bytes of the table.
    void colorIndexInverseTransformAlpha(int startRow, int endRow, const uint8_t* src,
                                         uint8_t* dst) const;

    void predictorInverseTransform(int startRow, int endRow, uint32_t* out,
                                   const VP8LKernels& kernels) const;
    void colorSpaceInverseTransform(int startRow, int endRow, uint32_t* out,
                                    const VP8LKernels& kernels) const;
    void colorIndexInverseTransform(int startRow, int endRow, uint32_t* rows) const;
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
