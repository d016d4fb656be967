#pragma once

#include <memory>
#include <optional>

#include "image/palette.h"

namespace codec {

// A GIF colour table: numColors entries of red, green, blue, and the transparent index that a
// graphic control extension gave the frame using it.
class GifColorMap {
  public:
    explicit GifColorMap(int numColors);
    // A copy with its own palette bytes.
    static GifColorMap from(const GifColorMap& other);

    // The table's palette without a transparent index; with one, a 4-channel copy whose alpha
    // is 0 at that index and 255 elsewhere.
    std::shared_ptr<PaletteUint8> getPalette() const;
    // The transparent index for alpha 0 when there is one; else, among the other entries, the
    // first exact match, else the nearest by the squared distance over the four channels (lower
    // index on ties); -1 when there is no such entry.
    int findColor(int r, int g, int b, int a) const;

    int bits = 0;  // smallest b in 1..8 with 2^b >= numColors, else 0
    int numColors = 0;
    std::optional<int> transparent;
    std::shared_ptr<PaletteUint8> palette;
};

}  // namespace codec
