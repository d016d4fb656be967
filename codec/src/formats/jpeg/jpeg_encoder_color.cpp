#include "formats/jpeg/jpeg_encoder_color.h"

#include <algorithm>
#include <cmath>

namespace codec {

uint8_t blendJpegChannel(int c, int alpha, int bg) {
    const double a = alpha / 255.0;
    const double value = std::round(c * a + bg * (1.0 - a));
    return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
}

namespace {

inline void convertPixel(int r, int g, int b, const int32_t* t, int8_t* y, int8_t* cb, int8_t* cr) {
    *y = static_cast<int8_t>(((t[r] + t[256 + g] + t[512 + b]) >> 16) - 128);
    *cb = static_cast<int8_t>(((t[768 + r] + t[1024 + g] + t[1280 + b]) >> 16) - 128);
    *cr = static_cast<int8_t>(((t[1280 + r] + t[1536 + g] + t[1792 + b]) >> 16) - 128);
}

}  // namespace

void convertJpegRow(const uint8_t* pixels, int width, int channels, bool alpha,
                    const JpegBackground& bg, const int32_t* rgbYuv, int8_t* y, int8_t* cb,
                    int8_t* cr, int paddedWidth) {
    if (alpha) {
        for (int x = 0; x < width; ++x, pixels += channels) {
            int r = pixels[0], g = pixels[1], b = pixels[2];
            const int a = pixels[3];
            // Fully opaque pixels keep their values exactly: c x 1 + bg x 0 = c.
            if (a != 255) {
                r = blendJpegChannel(r, a, bg.r);
                g = blendJpegChannel(g, a, bg.g);
                b = blendJpegChannel(b, a, bg.b);
            }
            convertPixel(r, g, b, rgbYuv, y + x, cb + x, cr + x);
        }
    } else if (channels == 3) {
        for (int x = 0; x < width; ++x, pixels += 3) {
            convertPixel(pixels[0], pixels[1], pixels[2], rgbYuv, y + x, cb + x, cr + x);
        }
    } else {
        for (int x = 0; x < width; ++x, pixels += channels) {
            convertPixel(pixels[0], pixels[1], pixels[2], rgbYuv, y + x, cb + x, cr + x);
        }
    }
    for (int x = width; x < paddedWidth; ++x) {
        y[x] = y[width - 1];
        cb[x] = cb[width - 1];
        cr[x] = cr[width - 1];
    }
}

}  // namespace codec
