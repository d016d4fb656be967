/*
 * Builds the frames of an animation in one forward pass, each from the canvas before it. A frame
 * that covers the canvas and replaces it is added directly; any other goes through composeFrame,
 * which gets the last canvas, the one before that, and the previous frame's rectangle and
 * disposal. Because every step reads the frames already in the result, the frames must be handled
 * in file order.
 */
#include "formats/png/png_animation.h"

#include <algorithm>

#include "draw/frame_composer.h"
#include "formats/max_pixels.h"

namespace codec {

std::optional<Image> composePngAnimation(
    const PngInfo& info, int64_t maxPixels,
    const std::function<std::optional<Image>(int)>& decodeFrame) {
    // The smaller of the announced and the parsed count, so that info.frames[i] stays in range.
    const int64_t count =
        std::min<int64_t>(info.numFrames, static_cast<int64_t>(info.frames.size()));
    PixelBudget budget(maxPixels, "Animation frames");
    // One call charges all frames, as if laid side by side: 10 frames of 200x100 count as
    // 2000x100, or 200000 pixels.
    budget.add(count * info.width, info.height);

    std::optional<Image> result;
    for (int64_t i = 0; i < count; ++i) {
        const PngFrame& control = info.frames[i];
        std::optional<Image> image = decodeFrame(static_cast<int>(i));
        if (!image) continue;
        if (!result) {
            // For a palette image the channels that matter are those of the palette's colours, not
            // of the indices.
            const int channels =
                image->hasPalette() ? image->palette()->numChannels() : image->numChannels();
            result = image->convert(channels);
            result->setFrameDuration(control.duration());
            continue;
        }
        const Image& last = result->frame(result->numFrames() - 1);
        if (image->width() == last.width() && image->height() == last.height() &&
            control.xOffset == 0 && control.yOffset == 0 && control.blend == PngBlendMode::source) {
            // The frame replaces the whole canvas: keep it as decoded.
            image->setFrameDuration(control.duration());
            result->addFrame(std::move(*image));
            continue;
        }
        // Here i is at least 1, since result can only have been set by an earlier iteration.
        const PngFrame& previous = info.frames[i - 1];
        const Image* older =
            result->numFrames() >= 2 ? &result->frame(result->numFrames() - 2) : nullptr;
        // An empty rectangle (possible only for the first frame, which is the IDAT image at
        // the canvas size) disposes nothing.
        const FrameDisposal disposal =
            previous.dispose == PngDisposeMode::background ? FrameDisposal::background
            : previous.dispose == PngDisposeMode::previous ? FrameDisposal::previous
                                                           : FrameDisposal::none;
        Image canvas = Image::from(last, /*noAnimation=*/true);
        composeFrame(
            canvas, older, *image,
            {.previous = {static_cast<int>(previous.xOffset), static_cast<int>(previous.yOffset),
                          static_cast<int>(previous.width), static_cast<int>(previous.height)},
             .previousDisposal = disposal,
             .background = info.backgroundColor,
             .x = static_cast<int>(control.xOffset),
             .y = static_cast<int>(control.yOffset),
             .blend = control.blend == PngBlendMode::over ? FrameBlend::over : FrameBlend::source});
        canvas.setFrameDuration(control.duration());
        // The result grows only after the last use of `last` and `older`, which refer to its own
        // frames.
        result->addFrame(std::move(canvas));
    }
    return result;
}

}  // namespace codec
