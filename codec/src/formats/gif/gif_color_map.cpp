/*
 * Keeps a colour table as a three-channel palette plus an optional transparent index, and builds
 * an alpha palette or searches for a colour on request. The index stays out of the stored palette,
 * so setting it leaves the palette bytes alone.
 */
#include "formats/gif/gif_color_map.h"

#include <cstdint>
#include <limits>

namespace codec {

GifColorMap::GifColorMap(int numColors)
    : numColors(numColors), palette(std::make_shared<PaletteUint8>(numColors, 3)) {
    // Five colours give 3 bits, as 4 is too few and 8 enough; above 256 no b fits and bits stays
    // 0.
    for (int b = 1; b <= 8; ++b) {
        if ((1 << b) >= numColors) {
            bits = b;
            break;
        }
    }
}

GifColorMap GifColorMap::from(const GifColorMap& other) {
    GifColorMap copy(other.numColors);
    copy.bits = other.bits;
    copy.transparent = other.transparent;
    // Copying the pointer instead would let a change to one table's colours show in the other.
    copy.palette = std::make_shared<PaletteUint8>(*other.palette);
    return copy;
}

std::shared_ptr<PaletteUint8> GifColorMap::getPalette() const {
    if (!transparent) return palette;
    auto withAlpha = std::make_shared<PaletteUint8>(numColors, 4);
    for (int i = 0; i < numColors; ++i) {
        withAlpha->setRgba(i, palette->get(i, 0), palette->get(i, 1), palette->get(i, 2),
                           i == *transparent ? 0 : 255);
    }
    return withAlpha;
}

int GifColorMap::findColor(int r, int g, int b, int a) const {
    if (a == 0 && transparent) return *transparent;
    int best = -1;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (int i = 0; i < numColors; ++i) {
        // The transparent entry shows nothing: an opaque colour never maps to it, or a canvas
        // remapped into this table would lose the pixels that share its colour.
        if (transparent && i == *transparent) continue;
        const int dr = r - static_cast<int>(palette->get(i, 0));
        const int dg = g - static_cast<int>(palette->get(i, 1));
        const int db = b - static_cast<int>(palette->get(i, 2));
        // The same for every entry, so it does not affect which one is nearest, but an alpha other
        // than 255 rules out the exact match below.
        const int da = a - 255;
        const int64_t d = int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db + int64_t{da} * da;
        if (d == 0) return i;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace codec
