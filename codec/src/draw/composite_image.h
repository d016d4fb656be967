#pragma once

#include <optional>

#include "draw/blend_mode.h"

namespace codec {

class Image;

// Where compositeImage draws: the source rectangle (srcX, srcY, srcW, srcH) scaled to the
// destination rectangle (dstX, dstY, dstW, dstH). Positions default to 0, source sizes to the
// source's size, destination sizes to the smaller of the destination's and the source's.
struct CompositeOptions {
    std::optional<int> dstX, dstY, dstW, dstH;
    std::optional<int> srcX, srcY, srcW, srcH;
    BlendMode blend = BlendMode::alpha;
};

// Draws the source's own pixels (no further frames) into `dst` pixel by pixel with the blend
// mode and returns `dst`; no metadata moves and the source is only read. Pixels whose
// destination or source position lies outside its image are skipped. A palette destination
// with a mode other than `direct` is first replaced by its conversion to direct colour
// (`Image::convert` with its channel count), which is then drawn into and returned.
Image& compositeImage(Image& dst, const Image& src, const CompositeOptions& options = {});

}  // namespace codec
