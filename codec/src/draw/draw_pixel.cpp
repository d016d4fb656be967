/*
 * Draws one colour into one pixel: both overloads forward to a shared template that either stores
 * the colour unchanged or mixes normalized channels with the pixel's own and writes them back.
 */
#include "draw/draw_pixel.h"

#include "image/image.h"

namespace codec {

namespace {

template <typename C>
void drawInto(Image& image, int64_t x, int64_t y, const C& c, BlendMode blend) {
    if (!image.isBoundsSafe(x, y)) return;
    Pixel dst = image.getPixel(x, y);
    // Palette pixels hold indices, and mixing two indices would name an unrelated entry.
    if (blend == BlendMode::direct || image.hasPalette()) {
        dst.set(c);
        return;
    }
    const double max = c.maxChannelValue();
    double o[3] = {c.r() / max, c.g() / max, c.b() / max};
    // A colour of two channels, or four or more, has alpha (a palette pixel by its palette).
    const int length = c.length();
    const double oa = length == 2 || length >= 4 ? c.a() / max : 1.0;
    if (oa == 0) return;
    const double b[3] = {dst.rNormalized(), dst.gNormalized(), dst.bNormalized()};
    const double ba = dst.aNormalized();
    for (int i = 0; i < 3; ++i) o[i] = blendChannel(blend, o[i], b[i], oa, ba);
    const double a = oa + ba * (1 - oa);
    const double inverse = a > 0 ? 1 / a : 0;
    double out[3];
    // The weights are `oa` and the part of `ba` the source leaves uncovered, divided by the result
    // alpha. With o = 1 at alpha 0.5 over b = 0 at alpha 0.5, a is 0.75 and out is 0.5 / 0.75,
    // about 0.67.
    for (int i = 0; i < 3; ++i) out[i] = (o[i] * oa + b[i] * ba * (1 - oa)) * inverse;
    dst.setRNormalized(out[0]);
    dst.setGNormalized(out[1]);
    dst.setBNormalized(out[2]);
    dst.setANormalized(a);
}

}  // namespace

Image& drawPixel(Image& image, int64_t x, int64_t y, const Color& color, BlendMode blend) {
    drawInto(image, x, y, color, blend);
    return image;
}

Image& drawPixel(Image& image, int64_t x, int64_t y, const Pixel& color, BlendMode blend) {
    drawInto(image, x, y, color, blend);
    return image;
}

}  // namespace codec
