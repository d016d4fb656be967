/*
 * Builds the next canvas of an animation in place. The rectangle of the frame shown last is
 * disposed of first, then the new frame is drawn over the outcome, so the two halves must run in
 * that order. Each half has an indexed path that moves palette indices as raw bytes and a general
 * path that goes through fillRect or compositeImage. Rectangles written byte by byte are clipped
 * to the canvas beforehand.
 */
#include "draw/frame_composer.h"

#include <algorithm>
#include <cstring>

#include "draw/composite_image.h"
#include "draw/fill_rect.h"
#include "image/image.h"

namespace codec {

namespace {

bool isIndexed(const Image& image) {
    return image.hasPalette() && image.format() == Format::uint8;
}

// The rectangle clipped to the image; empty when nothing of it is inside.
FrameRect clip(const FrameRect& r, const Image& image) {
    // The sums are taken in 64 bits because x + width may exceed an int. A rectangle at x = -5
    // with width 20 on a canvas 100 wide becomes x = 0, width = 15.
    const int64_t x0 = std::max<int64_t>(r.x, 0), y0 = std::max<int64_t>(r.y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{r.x} + r.width, image.width());
    const int64_t y1 = std::min<int64_t>(int64_t{r.y} + r.height, image.height());
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

// Formats below one byte per pixel are refused because copyRect addresses pixels by whole bytes.
bool sameLayout(const Image& a, const Image& b) {
    return a.data() && b.data() && a.format() == b.format() && a.width() == b.width() &&
           a.height() == b.height() && a.data()->numChannels() == b.data()->numChannels() &&
           a.hasPalette() == b.hasPalette() && a.format() != Format::uint1 &&
           a.format() != Format::uint2 && a.format() != Format::uint4;
}

// Copies the rectangle's bytes from `from` (same size and layout) into `to`.
void copyRect(Image& to, const Image& from, const FrameRect& r) {
    const size_t bpp = to.rowStride() / static_cast<size_t>(to.width());
    for (int y = r.y; y < r.y + r.height; ++y) {
        std::memcpy(to.data()->row(y) + r.x * bpp, from.data()->row(y) + r.x * bpp,
                    static_cast<size_t>(r.width) * bpp);
    }
}

void drawIndexed(Image& canvas, const Image& frame, int x, int y, FrameBlend blend) {
    const Palette* palette = frame.palette();
    const int entries = palette->numColors();
    const bool alpha = palette->numChannels() == 4;
    const FrameRect r = clip({x, y, frame.width(), frame.height()}, canvas);
    for (int row = r.y; row < r.y + r.height; ++row) {
        // Clipping may cut off the frame's left or top, so the source start is shifted: with x =
        // -3, r.x is 0 and reading begins at frame column 3.
        const uint8_t* s = frame.data()->row(row - y) + (r.x - x);
        uint8_t* d = canvas.data()->row(row) + r.x;
        if (blend == FrameBlend::source) {
            std::memcpy(d, s, static_cast<size_t>(r.width));
            continue;
        }
        for (int k = 0; k < r.width; ++k) {
            // Indices past the palette's end and entries with alpha 0 leave the canvas as it is; a
            // partly transparent entry is copied whole, since an index cannot be mixed.
            if (s[k] < entries && (!alpha || palette->get(s[k], 3) != 0)) d[k] = s[k];
        }
    }
}

}  // namespace

void disposeFrame(Image& canvas, const Image* older, const FrameStep& step) {
    const FrameRect disposed = clip(step.previous, canvas);
    const bool indexed = step.indexed && isIndexed(canvas);
    if (disposed.width > 0 && step.previousDisposal == FrameDisposal::background && indexed) {
        const auto index = static_cast<uint8_t>(step.background ? step.background->r() : 0);
        for (int y = disposed.y; y < disposed.y + disposed.height; ++y) {
            std::memset(canvas.data()->row(y) + disposed.x, index,
                        static_cast<size_t>(disposed.width));
        }
    } else if (disposed.width > 0 && step.previousDisposal == FrameDisposal::background) {
        // fillRect takes inclusive corners, hence the - 1. It also sorts them, so an empty
        // rectangle would turn into corners 0 and -1 and paint pixel (0, 0); the width check above
        // prevents that.
        fillRect(canvas, step.background.value_or(ColorRgba8(0, 0, 0, 0)), disposed.x, disposed.y,
                 int64_t{disposed.x} + disposed.width - 1,
                 int64_t{disposed.y} + disposed.height - 1);
    } else if (disposed.width > 0 && step.previousDisposal == FrameDisposal::previous && older) {
        // A copy of the older pixels, so that nothing of the frame shows through where the
        // older canvas is transparent.
        if (sameLayout(*older, canvas)) {
            copyRect(canvas, *older, disposed);
        } else {
            compositeImage(canvas, *older,
                           {.dstX = disposed.x,
                            .dstY = disposed.y,
                            .dstW = disposed.width,
                            .dstH = disposed.height,
                            .srcX = disposed.x,
                            .srcY = disposed.y,
                            .srcW = disposed.width,
                            .srcH = disposed.height,
                            .blend = BlendMode::direct});
        }
    }
}

void composeFrame(Image& canvas, const Image* older, const Image& frame, const FrameStep& step) {
    disposeFrame(canvas, older, step);
    if (step.indexed && isIndexed(canvas) && isIndexed(frame)) {
        drawIndexed(canvas, frame, step.x, step.y, step.blend);
    } else {
        // With `over`, a palette canvas is converted to direct colour here, so the canvas can end
        // up in a different layout from `older`; disposeFrame therefore compares layouts before
        // copying bytes.
        compositeImage(
            canvas, frame,
            {.dstX = step.x,
             .dstY = step.y,
             .blend = step.blend == FrameBlend::over ? BlendMode::alpha : BlendMode::direct});
    }
}

}  // namespace codec
