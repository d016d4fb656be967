/*
 * Rotates each frame on its own and gathers the results into one image. copyRotate reduces the
 * angle to 0 up to 360 and sends quarter and half turns to turnFrame, which copies bytes where it
 * can, and other angles to rotateFrame. Both work backwards from each result pixel to the source
 * pixel it shows, so no result pixel is written twice.
 */
#include "transform/copy_rotate.h"

#include <cmath>
#include <numbers>

#include "image/image.h"
#include "transform/bytes_per_pixel.h"
#include "transform/orient_bytes.h"
#include "transform/oriented_source.h"

namespace codec {

namespace {

// The turn of one frame as the upright view of an EXIF orientation: 6 is a clockwise quarter
// turn, 3 a half turn, 8 an anticlockwise quarter turn.
enum class Turn { cw90 = 6, half = 3, ccw90 = 8 };

Image turnFrame(const Image& frame, Turn turn) {
    const int w = frame.width();
    const int h = frame.height();
    // A half turn keeps the size, while a quarter turn exchanges width and height.
    Image result =
        turn == Turn::half ? Image::from(frame, true, true) : Image::fromResized(frame, h, w);
    if (frame.data() == nullptr || w == 0 || h == 0) return result;
    const int bpp = bytesPerPixel(frame);
    // Raw bytes can be copied only if source and result pixels are equally wide; otherwise the
    // loop below goes through the pixel interface.
    if (bpp > 0 && bpp == bytesPerPixel(result)) {
        const OrientedSource view(frame.toUint8List(), w, h, frame.rowStride(), bpp,
                                  static_cast<int>(turn));
        copyOrientedBytes(view, result.toUint8List(), result.rowStride());
        return result;
    }
    Pixel p = frame.getPixel(0, 0);  // one reading cursor, moved per pixel
    const int rw = result.width();
    const int rh = result.height();
    for (int j = 0; j < rh; ++j) {
        for (int k = 0; k < rw; ++k) {
            switch (turn) {
                case Turn::cw90:
                    // For a frame 3 wide and 2 high, result pixel (0, 0) reads (0, 1), the bottom
                    // left corner.
                    p.setPosition(j, h - 1 - k);
                    break;
                case Turn::ccw90:
                    p.setPosition(w - 1 - j, k);
                    break;
                case Turn::half:
                    p.setPosition(w - 1 - k, h - 1 - j);
                    break;
            }
            result.setPixel(k, j, p);
        }
    }
    return result;
}

Image rotateFrame(const Image& frame, const Image& image, double n) {
    const double w = frame.width();
    const double h = frame.height();
    const double r = n * std::numbers::pi / 180;
    const double c = std::cos(r);
    const double s = std::sin(r);
    // The box that encloses the turned frame: 100x100 at 45 degrees spans about 141.4, cut to 141
    // pixels a side.
    const double spanX = std::abs(w * c) + std::abs(h * s);
    const double spanY = std::abs(w * s) + std::abs(h * c);
    Image result = Image::fromResized(frame, static_cast<int>(spanX), static_cast<int>(spanY));
    // Filled before sampling, because pixels that map outside the source are skipped below. The
    // frame's own background takes precedence over the image's.
    if (frame.backgroundColor()) {
        result.clear(frame.backgroundColor());
    } else if (image.backgroundColor()) {
        result.clear(image.backgroundColor());
    }
    if (frame.data() == nullptr) return result;
    Pixel p = frame.getPixel(0, 0);  // one reading cursor, moved per pixel
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            const double dx = x - spanX / 2;
            const double dy = y - spanY / 2;
            const double sx = dx * c + w / 2 + dy * s;
            const double sy = h / 2 - dx * s + dy * c;
            // Tested before truncation, since -0.5 would otherwise become 0 and repeat the edge
            // pixel outside the frame.
            if (sx >= 0 && sx < w && sy >= 0 && sy < h) {
                p.setPosition(static_cast<int64_t>(sx), static_cast<int64_t>(sy));
                result.setPixel(x, y, p);
            }
        }
    }
    return result;
}

}  // namespace

Image copyRotate(const Image& image, int angle) {
    // fmod keeps the sign, so -90 becomes 270 after the correction, and 450 becomes 90. Whole
    // degrees are exact in a double, so the comparisons with 90, 180 and 270 are reliable.
    double n = std::fmod(static_cast<double>(angle), 360.0);
    if (n < 0) n += 360;
    if (n == 0) return Image::from(image);
    Image result;
    for (int i = 0; i < image.numFrames(); ++i) {
        const Image& frame = image.frame(i);
        Image turned = n == 90    ? turnFrame(frame, Turn::cw90)
                       : n == 180 ? turnFrame(frame, Turn::half)
                       : n == 270 ? turnFrame(frame, Turn::ccw90)
                                  : rotateFrame(frame, image, n);
        if (i == 0) {
            result = std::move(turned);
        } else {
            result.addFrame(std::move(turned));
        }
    }
    return result;
}

}  // namespace codec
