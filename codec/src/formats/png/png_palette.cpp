/*
 * Turns the PLTE and tRNS bytes of a parsed header into a lookup table, so that transparency sits
 * in the table's alpha and pixels can stay single-channel indices.
 */
#include "formats/png/png_palette.h"

#include <cstddef>

namespace codec {

std::shared_ptr<Palette> makePngPalette(const PngInfo& info) {
    if (info.colorType == 3 && info.palette) {
        const std::vector<uint8_t>& plte = *info.palette;
        const std::vector<uint8_t>* trns = info.transparency ? &*info.transparency : nullptr;
        // A trailing partial triple is dropped: 10 bytes give 3 colours.
        const int numColors = static_cast<int>(plte.size() / 3);
        auto palette = std::make_shared<PaletteUint8>(numColors, trns ? 4 : 3);
        for (int i = 0; i < numColors; ++i) {
            const size_t at = static_cast<size_t>(i) * 3;
            // tRNS may be shorter than the palette; entries past its end are opaque.
            const double alpha = trns && static_cast<size_t>(i) < trns->size() ? (*trns)[i] : 255;
            palette->setRgba(i, plte[at], plte[at + 1], plte[at + 2], alpha);
        }
        return palette;
    }
    if (info.colorType == 0 && info.transparency && info.bitDepth <= 8) {
        const int numColors = 1 << info.bitDepth;
        // This is 255 / (numColors - 1): depth 2 gives the greys 0, 85, 170 and 255.
        const int scale = info.bitDepth == 1   ? 255
                          : info.bitDepth == 2 ? 85
                          : info.bitDepth == 4 ? 17
                                               : 1;
        auto palette = std::make_shared<PaletteUint8>(numColors, 4);
        for (int i = 0; i < numColors; ++i) {
            palette->setRgba(i, i * scale, i * scale, i * scale, 255);
        }
        const std::vector<uint8_t>& trns = *info.transparency;
        for (size_t at = 0; at + 1 < trns.size(); at += 2) {
            const int key = (trns[at] << 8) | trns[at + 1];
            // Keys are two bytes at every depth; one beyond the ramp matches no sample and must
            // not index the table.
            if (key < numColors) palette->setAlpha(key, 0);
        }
        return palette;
    }
    return nullptr;
}

}  // namespace codec
