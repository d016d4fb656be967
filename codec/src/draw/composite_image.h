#pragma once

#include <optional>

#include "draw/blend_mode.h"

namespace codec {

class Image;

// Where compositeImage draws: the source rectangle (srcX, srcY, srcW, srcH) scaled to the
// destination rectangle (dstX, dstY, dstW, dstH). Positions default to 0, destination sizes to
// the smaller of the destination's and the source's, source sizes to the source's size, or,
// when the destination size is not given either, to the destination size (one to one).
struct CompositeOptions {
    std::optional<int> dstX = std::nullopt, dstY = std::nullopt, dstW = std::nullopt,
                       dstH = std::nullopt;
    std::optional<int> srcX = std::nullopt, srcY = std::nullopt, srcW = std::nullopt,
                       srcH = std::nullopt;
    BlendMode blend = BlendMode::alpha;
};

// Draws the source's own pixels (no further frames) into `dst` pixel by pixel with the blend
// mode and returns `dst`; no metadata moves and the source is only read. Pixels whose
// destination or source position lies outside its image are skipped. A palette destination
// with a mode other than `direct` is first replaced by its conversion to direct colour
// (`Image::convert` with its channel count), which is then drawn into and returned.
Image& compositeImage(Image& dst, const Image& src, const CompositeOptions& options = {});

}  // namespace codec
