/*
 * Resizes every frame to one upright size. copyResize picks the kernel, decides whether to read
 * through the orientation or bake it first, settles the missing side, and then builds each output
 * frame. For each frame it tries resizeBytes, which works on raw bytes through an OrientedSource,
 * and falls back to the slower pixel loops when that returns false. Those loops know nothing of
 * orientation and read frames as stored.
 */
#include "transform/copy_resize.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "image/exif_orientation.h"
#include "image/image.h"
#include "transform/bake_orientation.h"
#include "transform/bytes_per_pixel.h"
#include "transform/oriented_source.h"
#include "transform/resize_bytes.h"

namespace codec {

int orientedWidth(const Image& image, int orientation) {
    if (image.data() == nullptr) return 0;
    return orientedSize(image.width(), image.height(), orientation).width;
}

int orientedHeight(const Image& image, int orientation) {
    if (image.data() == nullptr) return 0;
    return orientedSize(image.width(), image.height(), orientation).height;
}

// The nearest kernel moves whole pixels without looking inside them, so the format does not
// matter. Averaging treats each byte as a channel value, which holds only for 8-bit channels, and
// averaged palette indices would name unrelated colours.
bool canResizeBytes(const Image& image, Interpolation interpolation) {
    if (interpolation == Interpolation::nearest) return bytesPerPixel(image) > 0;
    return image.data() != nullptr && image.format() == Format::uint8 && !image.hasPalette();
}

bool resizeBytes(const Image& frame, Image& dst, Interpolation interpolation, int width,
                 double xScale, double yScale, int height, std::span<const int> xs,
                 std::span<const int> ys, int orientation) {
    // Every refusal comes before the first write, so the caller can still fill `dst` another way.
    if (!canResizeBytes(frame, interpolation) || dst.data() == nullptr) return false;
    const ImageData& src = *frame.data();
    if (interpolation == Interpolation::nearest) {
        const int bpp = bytesPerPixel(frame);
        if (bytesPerPixel(dst) != bpp) return false;
        const OrientedSource view(frame.toUint8List(), frame.width(), frame.height(),
                                  frame.rowStride(), bpp, orientation);
        nearestBytes(view, dst.toUint8List(), dst.rowStride(), xs, ys);
        return true;
    }
    const int channels = src.numChannels();
    if (dst.format() != Format::uint8 || dst.hasPalette() ||
        dst.data()->numChannels() != channels || channels < 1) {
        return false;
    }
    // With 8-bit channels a pixel has as many bytes as channels. averageBytes throws if the view's
    // bpp and the channel count differ.
    const OrientedSource view(frame.toUint8List(), frame.width(), frame.height(), frame.rowStride(),
                              channels, orientation);
    averageBytes(view, channels, dst.toUint8List(), dst.rowStride(), width, height, xScale, yScale);
    return true;
}

namespace {

// The area average through the pixel interface, for every format; the frame is upright.
void averagePixels(const Image& frame, Image& dst, int width, int height, double xScale,
                   double yScale) {
    if (frame.data() == nullptr || dst.data() == nullptr) return;
    // Shrinking 10 columns to 4 has a scale of 2.5 and gives the spans 0-2, 2-5, 5-7 and 7-10,
    // with the ends excluded.
    const AverageSpans xs = averageSpans(width, xScale, frame.width());
    const AverageSpans ys = averageSpans(height, yScale, frame.height());
    if (frame.width() == 0 || frame.height() == 0) return;
    ImageData& out = *dst.data();
    Pixel p = frame.getPixel(0, 0);  // one reading cursor, moved per pixel
    for (int j = 0; j < height; ++j) {
        for (int k = 0; k < width; ++k) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int y = ys.start[j]; y < ys.end[j]; ++y) {
                for (int x = xs.start[k]; x < xs.end[k]; ++x) {
                    p.setPosition(x, y);
                    r += p.r();
                    g += p.g();
                    b += p.b();
                    a += p.a();
                }
            }
            // Each span covers at least one source pixel, even when enlarging, so n is never 0. A
            // block 3 wide and 2 high gives 6.
            const int64_t n =
                static_cast<int64_t>(xs.end[k] - xs.start[k]) * (ys.end[j] - ys.start[j]);
            const double recip = 1.0 / static_cast<double>(n);
            out.setPixelRgba(k, j, r * recip, g * recip, b * recip, a * recip);
        }
    }
}

// The nearest pixel through the pixel interface; the frame is upright.
void nearestPixels(const Image& frame, Image& dst, std::span<const int> xs,
                   std::span<const int> ys) {
    if (frame.data() == nullptr || dst.data() == nullptr) return;
    ImageData& out = *dst.data();
    const bool palette = frame.hasPalette();
    Pixel p = frame.getPixel(0, 0);  // one reading cursor, moved per pixel
    for (size_t j = 0; j < ys.size(); ++j) {
        for (size_t k = 0; k < xs.size(); ++k) {
            p.setPosition(xs[k], ys[j]);
            // Palette indices are copied as numbers; reading r, g, b and a here would yield
            // colours instead of indices.
            if (palette) {
                out.setPixelR(k, j, p.index());
            } else {
                out.setPixelRgba(k, j, p.r(), p.g(), p.b(), p.a());
            }
        }
    }
}

}  // namespace

Image copyResize(const Image& image, int width, int height, Interpolation /*interpolation*/) {
    const Interpolation kernel =
        image.hasPalette() ? Interpolation::nearest : Interpolation::average;

    // Read through the orientation where every frame takes the byte path; bake it otherwise.
    int o = 1;
    // Declared at function level because `source` may point to it until the function returns.
    Image baked;
    const Image* source = &image;
    const auto tag = exifOrientation(image);
    if (tag && *tag != 1) {
        // One frame that cannot take the byte path sends the whole image to baking, since a single
        // `o` serves all frames and the pixel loops cannot apply it.
        bool bytes = orientationMovesPixels(*tag);
        for (int i = 0; bytes && i < image.numFrames(); ++i) {
            bytes = canResizeBytes(image.frame(i), kernel);
        }
        if (bytes) {
            o = static_cast<int>(*tag);
        } else {
            baked = bakeOrientation(image);
            source = &baked;
        }
    }
    const Image& src = *source;

    const int ow = orientedWidth(src, o);
    const int oh = orientedHeight(src, o);
    // The ratio uses upright sides: a 4000x3000 image with orientation 6 counts as 3000x4000, so
    // width 600 gives height 800. If both sides are below 1, neither can be derived and the check
    // below throws. It also catches a side that rounds to 0, as when 1000x1 is resized to width
    // 100.
    if (height < 1 && ow > 0) {
        height = static_cast<int>(std::round(width * (static_cast<double>(oh) / ow)));
    }
    if (width < 1 && oh > 0) {
        width = static_cast<int>(std::round(height * (static_cast<double>(ow) / oh)));
    }
    if (width < 1 || height < 1) {
        throw std::invalid_argument("copyResize: the size " + std::to_string(width) + "x" +
                                    std::to_string(height) + " cannot be made");
    }
    // Already the requested size: a copy, provided every frame is (a later page or frame of
    // another size still has to be resized).
    bool sameSize = true;
    for (int i = 0; sameSize && i < src.numFrames(); ++i) {
        sameSize =
            orientedWidth(src.frame(i), o) == width && orientedHeight(src.frame(i), o) == height;
    }
    // A clone would keep stored pixels that still need turning, so an orientation other than 1 is
    // baked even though the size already fits.
    if (sameSize) return o == 1 ? src.clone() : bakeOrientation(src);

    Image result;
    for (int i = 0; i < src.numFrames(); ++i) {
        const Image& frame = src.frame(i);
        Image dst = Image::fromResized(frame, width, height);
        // Tables and scales come from each frame's own size: a later frame may be smaller
        // than the first.
        const int fw = orientedWidth(frame, o);
        const int fh = orientedHeight(frame, o);
        const double xScale = static_cast<double>(fw) / width;
        const double yScale = static_cast<double>(fh) / height;
        std::vector<int> xs, ys;
        if (kernel == Interpolation::nearest && fw > 0 && fh > 0) {
            xs = nearestTable(fw, width);
            ys = nearestTable(fh, height);
        }
        // A frame without pixels has fw and fh of 0 and skips both kernels, leaving `dst` as it
        // was created.
        if (fw > 0 && fh > 0 &&
            !resizeBytes(frame, dst, kernel, width, xScale, yScale, height, xs, ys, o)) {
            if (kernel == Interpolation::nearest) {
                nearestPixels(frame, dst, xs, ys);
            } else {
                averagePixels(frame, dst, width, height, xScale, yScale);
            }
        }
        // The first frame becomes the result itself, and later ones are attached to it in source
        // order.
        if (i == 0) {
            result = std::move(dst);
        } else {
            result.addFrame(std::move(dst));
        }
    }
    // Needed only when the orientation was applied while reading. After baking, `o` is still 1 and
    // bakeOrientation has already done this.
    if (o != 1) exifTurnedUpright(result, o);
    return result;
}

}  // namespace codec
