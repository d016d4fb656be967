#include "formats/jpeg/jpeg_encoder_color.h"

#include <algorithm>
#include <cmath>

#include "formats/jpeg/jpeg_encoder_color_lanes.h"

namespace codec {

uint8_t blendJpegChannel(int c, int alpha, int bg) {
    const double a = alpha / 255.0;
    const double value = std::round(c * a + bg * (1.0 - a));
    return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
}

void convertJpegPixelsPlain(const uint8_t* pixels, int count, int channels, const int32_t* rgbYuv,
                            int8_t* y, int8_t* cb, int8_t* cr) {
    convertPlain(pixels, count, channels, rgbYuv, y, cb, cr);
}

const KernelSets<JpegColorKernels>& jpegColorKernelSets() {
    static const KernelSets<JpegColorKernels> sets = {
        {"plain", CpuLevel::plain, {convertJpegPixelsPlain}},
#if defined(__SSE2__)
        {"sse2", CpuLevel::sse2, {convertJpegPixelsSse2}},
#endif
#if defined(__x86_64__)
        {"avx2", CpuLevel::avx2, {convertJpegPixelsAvx2}},
#endif
    };
    return sets;
}

namespace {

const JpegColorKernels kJpegColorKernels = jpegColorKernelSets().best();

// Pixels with alpha are blended in runs of this many into a buffer (four bytes a pixel, the
// fourth unused), then converted.
constexpr int kBlendRun = 64;

}  // namespace

void convertJpegRow(const uint8_t* pixels, int width, int channels, bool alpha,
                    const JpegBackground& bg, const int32_t* rgbYuv, int8_t* y, int8_t* cb,
                    int8_t* cr, int paddedWidth) {
    if (alpha) {
        uint8_t blended[kBlendRun * 4];
        for (int start = 0; start < width; start += kBlendRun) {
            const int run = std::min(kBlendRun, width - start);
            const uint8_t* p = pixels + static_cast<size_t>(start) * channels;
            for (int i = 0; i < run; ++i, p += channels) {
                int r = p[0], g = p[1], b = p[2];
                const int a = p[3];
                // Fully opaque pixels keep their values exactly: c x 1 + bg x 0 = c.
                if (a != 255) {
                    r = blendJpegChannel(r, a, bg.r);
                    g = blendJpegChannel(g, a, bg.g);
                    b = blendJpegChannel(b, a, bg.b);
                }
                blended[i * 4] = static_cast<uint8_t>(r);
                blended[i * 4 + 1] = static_cast<uint8_t>(g);
                blended[i * 4 + 2] = static_cast<uint8_t>(b);
            }
            kJpegColorKernels.convert(blended, run, 4, rgbYuv, y + start, cb + start, cr + start);
        }
    } else {
        kJpegColorKernels.convert(pixels, width, channels, rgbYuv, y, cb, cr);
    }
    for (int x = width; x < paddedWidth; ++x) {
        y[x] = y[width - 1];
        cb[x] = cb[width - 1];
        cr[x] = cr[width - 1];
    }
}

}  // namespace codec