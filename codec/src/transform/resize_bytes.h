#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "transform/oriented_source.h"

namespace codec {

// The source blocks of an area average along one axis: output index k averages source indices
// start[k] .. end[k] - 1, from trunc(k * scale) and trunc((k + 1) * scale), an empty range
// widened to one index. Every block lies inside 0 .. sourceCount - 1.
struct AverageSpans {
    std::vector<int> start;
    std::vector<int> end;
};
AverageSpans averageSpans(int outputCount, double scale, int sourceCount);

// The nearest-neighbour source index of each output index: (sourceCount * i) / outputCount.
std::vector<int> nearestTable(int sourceCount, int outputCount);

// Area average of 8-bit samples: `width` x `height` pixels of `channels` bytes into `dst` (rows
// of `dstStride` bytes), reading the upright source through `src`. Sums are exact integers, so
// the order in which the source is walked does not change the result; the walk follows the
// stored rows for every orientation.
void averageBytes(const OrientedSource& src, int channels, std::span<uint8_t> dst,
                  ptrdiff_t dstStride, int width, int height, double xScale, double yScale);

// Nearest neighbour on whole-byte pixels: output pixel (k, j) copies the `src.bpp` bytes of
// upright source pixel (xs[k], ys[j]).
void nearestBytes(const OrientedSource& src, std::span<uint8_t> dst, ptrdiff_t dstStride,
                  std::span<const int> xs, std::span<const int> ys);

}  // namespace codec
