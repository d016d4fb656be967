#include "formats/png/png_animation.h"

#include <algorithm>

#include "draw/composite_image.h"
#include "draw/fill_rect.h"
#include "formats/max_pixels.h"

namespace codec {

std::optional<Image> composePngAnimation(
    const PngInfo& info, int64_t maxPixels,
    const std::function<std::optional<Image>(int)>& decodeFrame) {
    const int64_t count =
        std::min<int64_t>(info.numFrames, static_cast<int64_t>(info.frames.size()));
    PixelBudget budget(maxPixels, "Animation frames");
    budget.add(count * info.width, info.height);

    std::optional<Image> result;
    for (int64_t i = 0; i < count; ++i) {
        const PngFrame& control = info.frames[i];
        std::optional<Image> image = decodeFrame(static_cast<int>(i));
        if (!image) continue;
        if (!result) {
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
        const PngFrame& previous = info.frames[i - 1];
        const int px = static_cast<int>(previous.xOffset), py = static_cast<int>(previous.yOffset);
        const int pw = static_cast<int>(previous.width), ph = static_cast<int>(previous.height);
        Image canvas = Image::from(last, /*noAnimation=*/true);
        // An empty rectangle (possible only for the first frame, which is the IDAT image at
        // the canvas size) disposes nothing; fillRect would take its corners in either order.
        const bool area = pw > 0 && ph > 0;
        if (area && previous.dispose == PngDisposeMode::background) {
            fillRect(canvas, info.backgroundColor.value_or(ColorRgba8(0, 0, 0, 0)), px, py,
                     int64_t{px} + pw - 1, int64_t{py} + ph - 1);
        } else if (area && previous.dispose == PngDisposeMode::previous &&
                   result->numFrames() >= 2) {
            // Restore the area from the frame before: a copy, so that nothing of the previous
            // frame shows through where the older one is transparent.
            const Image& older = result->frame(result->numFrames() - 2);
            compositeImage(canvas, older,
                           {.dstX = px,
                            .dstY = py,
                            .dstW = pw,
                            .dstH = ph,
                            .srcX = px,
                            .srcY = py,
                            .srcW = pw,
                            .srcH = ph,
                            .blend = BlendMode::direct});
        }
        canvas.setFrameDuration(control.duration());
        compositeImage(
            canvas, *image,
            {.dstX = static_cast<int>(control.xOffset),
             .dstY = static_cast<int>(control.yOffset),
             .blend = control.blend == PngBlendMode::over ? BlendMode::alpha : BlendMode::direct});
        result->addFrame(std::move(canvas));
    }
    return result;
}

}  // namespace codec
