#include "logic/compress/encode_jpeg.h"

#include <algorithm>
#include <cmath>

#include "color/color.h"
#include "draw/composite_image.h"
#include "formats/jpeg/jpeg_encoder.h"
#include "image/exif_orientation.h"
#include "image/image.h"
#include "transform/copy_resize.h"

namespace pelmora {

FitSize fitSize(int uprightWidth, int uprightHeight, int maxDimension) {
    if (maxDimension <= 0 || (uprightWidth <= maxDimension && uprightHeight <= maxDimension)) {
        return {uprightWidth, uprightHeight};
    }
    const int longer = uprightWidth > uprightHeight ? uprightWidth : uprightHeight;
    const double scale = static_cast<double>(maxDimension) / longer;
    auto side = [&](int v) {
        const double r = std::round(v * scale);  // halves away from zero
        return static_cast<int>(std::clamp(r, 1.0, static_cast<double>(maxDimension)));
    };
    return {side(uprightWidth), side(uprightHeight)};
}

std::optional<codec::Image> prepareForJpeg(const codec::Image& source, int maxDimension) {
    const codec::Image* image = &source;
    std::optional<codec::Image> resized;
    if (maxDimension > 0 && (source.width() > maxDimension || source.height() > maxDimension)) {
        const codec::OrientedSize upright = codec::orientedSize(
            source.width(), source.height(), codec::exifOrientation(source).value_or(1));
        const FitSize fit = fitSize(upright.width, upright.height, maxDimension);
        resized = codec::copyResize(source, fit.width, fit.height, codec::Interpolation::average);
        image = &*resized;
    }
    if (image->hasAlpha()) {
        codec::Image white(image->width(), image->height());
        white.clear(codec::ColorRgb8(255, 255, 255));
        codec::compositeImage(white, *image);
        return white;
    }
    return resized;
}

std::vector<uint8_t> encodeJpeg(const codec::Image& image, int maxDimension, int quality) {
    const std::optional<codec::Image> prepared = prepareForJpeg(image, maxDimension);
    return codec::encodeJpg(prepared ? *prepared : image, std::clamp(quality, 1, 100));
}

}  // namespace pelmora
