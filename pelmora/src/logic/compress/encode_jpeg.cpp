#include "logic/compress/encode_jpeg.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include "color/color.h"
#include "draw/composite_bytes.h"
#include "draw/composite_image.h"
#include "exif/exif_data.h"
#include "formats/jpeg/jpeg_encoder.h"
#include "image/exif_orientation.h"
#include "image/image.h"
#include "transform/bake_orientation.h"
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

namespace {

// The fitted copy of the image, or absent when it is within the limit.
std::optional<codec::Image> fitToLimit(const codec::Image& source, int maxDimension) {
    if (maxDimension <= 0 || (source.width() <= maxDimension && source.height() <= maxDimension)) {
        return std::nullopt;
    }
    const codec::OrientedSize upright = codec::orientedSize(
        source.width(), source.height(), codec::exifOrientation(source).value_or(1));
    const FitSize fit = fitSize(upright.width, upright.height, maxDimension);
    return codec::copyResize(source, fit.width, fit.height, codec::Interpolation::average);
}

// The image turned upright when the output cannot carry its orientation: an EXIF block too large
// for the JPEG's segment is left out whole, tag 274 with it, so the pixels take the turn, as a
// resize gives it them. Absent when the tag moves no pixels or the block fits.
std::optional<codec::Image> uprightForLostExif(const codec::Image& image) {
    if (!codec::orientationMovesPixels(codec::exifOrientation(image).value_or(1)) ||
        codec::jpegExifFits(image)) {
        return std::nullopt;
    }
    return codec::bakeOrientation(image);
}

// The first frame drawn onto a new white image that keeps the EXIF data and ICC profile: the
// picture is the same one, so its orientation tag, camera data and colour space still hold.
codec::Image flattenOntoWhite(const codec::Image& image) {
    codec::Image white(
        image.width(), image.height(),
        {.exif = image.hasExif() ? &image.exif() : nullptr,
         .iccp = image.iccp() ? std::make_shared<codec::IccProfile>(*image.iccp()) : nullptr});
    white.clear(codec::ColorRgb8(255, 255, 255));
    codec::compositeImage(white, image);
    return white;
}

// Flattens an 8-bit grey-and-alpha or RGBA image onto white in its own storage: each row is
// drawn onto a white row with compositeImage's arithmetic and the result written back with the
// alpha made opaque; the EXIF data and ICC profile stay, as on the white image. The encoder then
// writes the same bytes as for the white image (opaque pixels keep their values, grey is written
// as grey, and only the first frame is written). False, and nothing changed, for any other
// storage.
bool flattenInPlace(codec::Image& image) {
    codec::ImageData* data = image.data();
    if (data == nullptr || data->format() != codec::Format::uint8 || data->hasPalette()) {
        return false;
    }
    const int channels = data->numChannels();
    if (channels != 2 && channels != 4) return false;
    const int width = image.width();
    const size_t rowBytes = static_cast<size_t>(width) * channels;
    std::vector<int> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) columns[static_cast<size_t>(x)] = x;
    const int firstRow[1] = {0};
    std::vector<uint8_t> white(static_cast<size_t>(width) * 3);
    const codec::ByteLayout source{width, 1, channels, static_cast<ptrdiff_t>(rowBytes)};
    const codec::ByteLayout canvas{width, 1, 3, static_cast<ptrdiff_t>(white.size())};
    for (int y = 0; y < image.height(); ++y) {
        uint8_t* row = data->row(y);
        std::fill(white.begin(), white.end(), uint8_t{255});
        codec::alphaCompositeBytes(std::span<const uint8_t>(row, rowBytes), source, columns,
                                   firstRow, white, canvas, 0, 0);
        const uint8_t* w = white.data();
        for (int x = 0; x < width; ++x, row += channels, w += 3) {
            if (channels == 4) {
                row[0] = w[0];
                row[1] = w[1];
                row[2] = w[2];
                row[3] = 255;
            } else {
                row[0] = w[0];  // red, green and blue are the same blended grey
                row[1] = 255;
            }
        }
    }
    return true;
}

}  // namespace

std::optional<codec::Image> prepareForJpeg(const codec::Image& source, int maxDimension) {
    std::optional<codec::Image> prepared = fitToLimit(source, maxDimension);
    if (std::optional<codec::Image> upright = uprightForLostExif(prepared ? *prepared : source)) {
        prepared = std::move(upright);
    }
    const codec::Image& image = prepared ? *prepared : source;
    if (image.hasAlpha()) return flattenOntoWhite(image);
    return prepared;
}

codec::Image fitAndFlatten(codec::Image image, int maxDimension) {
    if (std::optional<codec::Image> resized = fitToLimit(image, maxDimension)) {
        image = std::move(*resized);
    }
    if (std::optional<codec::Image> upright = uprightForLostExif(image)) {
        image = std::move(*upright);
    }
    if (image.hasAlpha() && !flattenInPlace(image)) return flattenOntoWhite(image);
    return image;
}

std::vector<uint8_t> encodeJpeg(const codec::Image& image, int maxDimension, int quality) {
    const std::optional<codec::Image> prepared = prepareForJpeg(image, maxDimension);
    return codec::encodeJpg(prepared ? *prepared : image, std::clamp(quality, 1, 100));
}

}  // namespace pelmora
