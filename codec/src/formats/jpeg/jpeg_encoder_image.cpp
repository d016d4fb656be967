#include "formats/jpeg/jpeg_encoder_image.h"

#include <algorithm>

#include "exif/exif_data.h"
#include "formats/decode_limits.h"
#include "formats/jpeg/jpeg_encoder.h"
#include "formats/jpeg/jpeg_encoder_segments.h"
#include "image/image.h"
#include "image/pixel.h"
#include "util/output_buffer.h"

namespace codec {

struct JpegImageRows::Cursor {
    Pixel pixel;
};

namespace {

// A background colour's channel as the integer the blend uses; values far outside 0..255 are
// limited to a range where the clamped blend result is the same.
int backgroundChannel(double value) {
    return static_cast<int>(std::clamp(value, -1.0e6, 1.0e6));
}

}  // namespace

JpegImageRows::JpegImageRows(const Image& image) : image_(image) {
    const ImageData& data = *image.data();
    width = image.width();
    height = image.height();
    if (image.backgroundColor()) {
        const Color& bg = *image.backgroundColor();
        background = {backgroundChannel(bg.r()), backgroundChannel(bg.g()),
                      backgroundChannel(bg.b())};
    }
    direct_ = data.format() == Format::uint8 && !data.hasPalette() && data.numChannels() >= 3;
    if (direct_) {
        channels = data.numChannels();
        alpha = channels >= 4;
        return;
    }
    alpha = image.numChannels() >= 4;
    channels = alpha ? 4 : 3;
    scratch_.resize(static_cast<size_t>(width) * channels);
    cursor_ = std::make_unique<Cursor>(Cursor{image.getPixel(0, 0)});  // moved per pixel
}

JpegImageRows::~JpegImageRows() = default;

const uint8_t* JpegImageRows::row(int y) {
    const ImageData& data = *image_.data();
    if (direct_) return data.row(y);
    uint8_t* out = scratch_.data();
    if (data.format() == Format::uint8 && !data.hasPalette()) {
        // Grey, or grey and alpha (whose alpha is not applied): the grey value for R, G and B.
        const uint8_t* in = data.row(y);
        const int step = data.numChannels();
        for (int x = 0; x < width; ++x, in += step, out += 3) out[0] = out[1] = out[2] = in[0];
        return scratch_.data();
    }
    Pixel& p = cursor_->pixel;
    for (int x = 0; x < width; ++x, out += channels) {
        p.setPosition(x, y);
        const Format valueFormat = p.palette() ? p.palette()->format() : p.format();
        double r, g, b, a = 255;
        if (valueFormat == Format::uint8) {
            r = p.r();
            g = p.g();
            b = p.b();
            if (alpha) a = p.a();
        } else {
            const Color c = p.convert(Format::uint8);
            r = c.r();
            g = c.g();
            b = c.b();
            if (alpha) a = c.a();
        }
        out[0] = static_cast<uint8_t>(r);
        out[1] = static_cast<uint8_t>(g);
        out[2] = static_cast<uint8_t>(b);
        if (alpha) out[3] = static_cast<uint8_t>(a);
    }
    return scratch_.data();
}

namespace {

// The EXIF block the encoder writes, empty when the data holds no value.
std::vector<uint8_t> exifBlock(const ExifData& exif) {
    if (exif.isEmpty()) return {};
    OutputBuffer out(true);
    exif.write(out);
    const auto bytes = out.getBytes();
    return {bytes.begin(), bytes.end()};
}

// hasExif first: reading exif() of an image without EXIF data would create it.
std::vector<uint8_t> exifBlock(const Image& image) {
    return image.hasExif() ? exifBlock(image.exif()) : std::vector<uint8_t>{};
}

}  // namespace

bool jpegExifFits(const ExifData& exif) {
    return exifBlock(exif).size() <= kJpegMaxExifBytes;
}

bool jpegExifFits(const Image& image) {
    return !image.hasExif() || jpegExifFits(image.exif());
}

JpegMetadata jpegMetadata(const Image& image) {
    JpegMetadata metadata;
    metadata.exif = exifBlock(image);
    if (const IccProfile* profile = image.iccp()) {
        if (profile->compression() == IccProfileCompression::none) {
            metadata.icc = profile->data();
        } else {
            IccProfile copy = *profile;
            const auto limit = static_cast<size_t>(DecodeLimits{}.maxIccProfileBytes);
            if (const std::vector<uint8_t>* bytes = copy.decompressed(limit)) metadata.icc = *bytes;
        }
    }
    return metadata;
}

void checkJpegEncodable(const Image& image) {
    checkEncode(image);
    checkJpegSides(image.width(), image.height());
}

}  // namespace codec
