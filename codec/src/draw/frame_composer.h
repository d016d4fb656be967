#pragma once

#include <optional>

#include "color/color.h"

namespace codec {

class Image;

// What happens to a frame's rectangle before the next frame is drawn.
enum class FrameDisposal {
    none,        // left as drawn
    background,  // filled with the background colour (transparent zero without one)
    previous,    // restored to what it was before the frame was drawn
};

// How a frame's pixels meet the canvas.
enum class FrameBlend {
    source,  // replace
    over,    // alpha-composited; on an indexed canvas, copied where the frame's entry is opaque
};

// A rectangle on the canvas, in canvas pixels.
struct FrameRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One step of an animation: the canvas before the frame is a copy of the canvas shown last,
// made once, on which the disposal of the frame shown last acts on that frame's rectangle;
// then the new frame is drawn at its place.
struct FrameStep {
    FrameRect previous{};  // the rectangle of the frame shown last
    FrameDisposal previousDisposal = FrameDisposal::none;
    // The fill of a background disposal: a colour, or on an indexed canvas an index (channel 0).
    std::optional<Color> background{};
    int x = 0;  // where the new frame goes
    int y = 0;
    FrameBlend blend = FrameBlend::source;
    // The canvas and the frame are uint8 indices into one palette (the canvas's): indices are
    // filled and copied as they are.
    bool indexed = false;
};

// Turns `canvas`, a copy of the canvas shown last (`Image::from(last, true)`, made once by the
// caller), into the canvas that shows `frame`. `older` is the canvas shown before the last one
// (what a `previous` disposal restores), of the same size; without it that disposal leaves the
// rectangle as it is. Pixels outside the canvas are dropped.
void composeFrame(Image& canvas, const Image* older, const Image& frame, const FrameStep& step);

// The first half of `composeFrame`: only the disposal of the frame shown last, so that a caller
// can keep the canvas as it stands before the new frame is drawn (what that frame's own
// `previous` disposal restores later).
void disposeFrame(Image& canvas, const Image* older, const FrameStep& step);

}  // namespace codec
