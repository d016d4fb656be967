/*
 * Writes a decoded tile's samples into the page image, clipped at the page's right and bottom
 * edges. writeTileSamples chooses between two paths: copyRows moves whole rows when the bytes
 * already are the channel values apart from byte order and inversion, and writeTileSamplesPlain
 * reads sample by sample and converts inks and extra samples. A tile has two ends, its stated
 * length and the data actually present: bytes between them read as zero, while a read past the
 * length throws. tiffRowsAreStorage tells whether a tile's bytes equal the image's own without any
 * further step.
 */
#include "formats/tiff/tiff_samples.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "formats/tiff/tiff_associated_alpha.h"
#include "util/bit_utils.h"
#include "util/color_util.h"
#include "util/float16.h"
#include "util/saturating_math.h"

namespace codec {

namespace {

// Reads the tile's bytes in order, zeros past the data, failing past its length.
class SampleReader {
  public:
    explicit SampleReader(const TiffTileSamples& tile) : tile_(tile) {}

    bool atEnd() const { return pos_ >= tile_.length; }

    // Builds the value from its most significant byte down, which in little-endian data is the
    // last one: the bytes 34 12 give 0x1234. The position moves only after a successful read.
    uint64_t read(int bytes) {
        if (pos_ + bytes > tile_.length)
            throw std::out_of_range("TIFF sample past the end of its tile");
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            const int64_t at = pos_ + (tile_.bigEndian ? i : bytes - 1 - i);
            // The data may be shorter than the stated length; the missing bytes count as 0.
            const uint64_t byte = at < static_cast<int64_t>(tile_.data.size()) ? tile_.data[at] : 0;
            v = (v << 8) | byte;
        }
        pos_ += bytes;
        return v;
    }

    void skip(int64_t bytes) {
        // Compared by subtraction because the count may be a saturated product, which would
        // overflow if added to the position.
        if (bytes > tile_.length - pos_) {
            throw std::out_of_range("TIFF sample past the end of its tile");
        }
        pos_ += bytes;
    }

  private:
    const TiffTileSamples& tile_;
    int64_t pos_ = 0;
};

// Widths without a case give 0 and do not move the reader. sampleBytes has to name the same
// widths, or skip would fall out of step with the samples read here.
double readSample(SampleReader& reader, const TiffImage& page) {
    const int64_t bits = page.bitsPerSample;
    if (page.sampleFormat == TiffFormat::float_) {
        switch (bits) {
            case 16:
                return Float16::halfValue(static_cast<uint16_t>(reader.read(2)));
            case 32:
                return uint32ToFloat32(static_cast<int64_t>(reader.read(4)));
            case 64:
                return uint64ToFloat64(static_cast<int64_t>(reader.read(8)));
            default:
                return 0;
        }
    }
    const bool isInt = page.sampleFormat == TiffFormat::int_;
    switch (bits) {
        case 8: {
            const auto v = static_cast<int64_t>(reader.read(1));
            return isInt ? uint8ToInt8(v) : static_cast<double>(v);
        }
        case 16: {
            const auto v = static_cast<int64_t>(reader.read(2));
            return isInt ? uint16ToInt16(v) : static_cast<double>(v);
        }
        case 32: {
            const auto v = static_cast<int64_t>(reader.read(4));
            return isInt ? uint32ToInt32(v) : static_cast<double>(v);
        }
        default:
            return 0;
    }
}

// CMYK inks to RGB in units of the sample's own maximum; for 8-bit inks this is cmykToRgb.
void inksToRgb(double c, double m, double y, double k, double max, double rgb[3]) {
    if (max == 255) {
        int out[3];
        cmykToRgb(static_cast<int>(c), static_cast<int>(m), static_cast<int>(y),
                  static_cast<int>(k), out);
        for (int i = 0; i < 3; ++i) rgb[i] = out[i];
        return;
    }
    // With 16-bit inks, c = 0 and k = 13107: white is 1 - 13107 / 65535 = 0.8, and red becomes
    // 65535 * 0.8 = 52428.
    const double white = 1 - k / max;
    rgb[0] = std::round((1 - c / max) * max * white);
    rgb[1] = std::round((1 - m / max) * max * white);
    rgb[2] = std::round((1 - y / max) * max * white);
}

// The bytes readSample takes for one sample: none for the kinds it gives as 0.
int64_t sampleBytes(const TiffImage& page) {
    const int64_t bits = page.bitsPerSample;
    const bool read = page.sampleFormat == TiffFormat::float_
                          ? bits == 16 || bits == 32 || bits == 64
                          : bits == 8 || bits == 16 || bits == 32;
    return read ? bits / 8 : 0;
}

// The largest value of an integer sample of `bits` bits.
double integerSampleMax(int64_t bits) {
    // Shifting a 64-bit value by 64 is undefined, so that width has its own constant. 16 bits give
    // 65535.
    return bits >= 64 ? 18446744073709551615.0 : static_cast<double>((uint64_t{1} << bits) - 1);
}

// A pixel of more samples than its colours: those and the alpha, then the rest read past.
void writeColoursAndAlpha(SampleReader& reader, const TiffImage& page, ImageData& data, int64_t x,
                          int64_t y, bool inside) {
    // The maximum of the image's channels, not of the file's samples; it serves for inversion and
    // as the opaque alpha.
    const double max = data.maxChannelValue();
    const bool isFloat = page.sampleFormat == TiffFormat::float_;
    // Room for four colours, so colourSamples must not be larger.
    double v[4] = {0, 0, 0, 0};
    for (int64_t i = 0; i < page.colourSamples; ++i) v[i] = readSample(reader, page);
    // Alpha is read directly after the colours, before any other extra samples.
    const double alpha = page.alphaSample ? readSample(reader, page) : max;
    const int64_t rest = page.samplesPerPixel - page.colourSamples - (page.alphaSample ? 1 : 0);
    reader.skip(saturatedProduct(rest, sampleBytes(page)));
    // The whole pixel has been consumed by now, so one to the right of the page can be dropped and
    // the next still starts at its own first sample.
    if (!inside) return;
    switch (page.photometricType) {
        case TiffPhotometricType::whiteIsZero:
        case TiffPhotometricType::blackIsZero:
            if (!isFloat && page.isWhiteZero) v[0] = max - v[0];
            if (page.alphaSample) {
                data.setPixelRgba(x, y, v[0], 0, 0, alpha);
            } else {
                data.setPixelR(x, y, v[0]);
            }
            return;
        case TiffPhotometricType::cmyk:
            if (!isFloat) {
                const double inkMax = integerSampleMax(page.bitsPerSample);
                // The division has to come before the conversion: inksToRgb multiplies each ink's
                // share by that of black, so dividing its result by alpha would give other
                // colours. TiffImage::decode leaves out its own alpha step for these pages.
                if (page.inksPremultiplied()) {
                    for (int i = 0; i < 4; ++i) v[i] = unassociatedSample(v[i], alpha, inkMax);
                }
                double rgb[3];
                inksToRgb(v[0], v[1], v[2], v[3], inkMax, rgb);
                std::copy(rgb, rgb + 3, v);
            }
            // The converted inks now lie in v[0] to v[2] and are written as RGB is.
            [[fallthrough]];
        case TiffPhotometricType::rgb:
            if (page.alphaSample) {
                data.setPixelRgba(x, y, v[0], v[1], v[2], alpha);
            } else {
                data.setPixelRgb(x, y, v[0], v[1], v[2]);
            }
            return;
        default:
            data.setPixelRgba(x, y, v[0], v[1], v[2], v[3]);
            return;
    }
}

// Whether a tile's samples are the page's channel values byte for byte.
bool copiesRows(const TiffImage& page, const Image& image) {
    const int64_t spp = page.samplesPerPixel;
    if (spp < 1 || spp > 4 || page.photometricType == TiffPhotometricType::cmyk) return false;
    // A pixel of a palette image is a single index, however many channels the palette has.
    const int channels = image.hasPalette() ? 1 : image.numChannels();
    if (channels != spp) return false;
    const bool isFloat = page.sampleFormat == TiffFormat::float_;
    // copyRows inverts by flipping bits, which equals max - v only for unsigned integers: 0xFFFF -
    // 0x1234 is 0xEDCB, the complement of 0x1234.
    if (page.isWhiteZero && (spp != 1 || page.sampleFormat != TiffFormat::uint)) return false;
    const Format f = image.format();
    switch (page.bitsPerSample) {
        case 8:
            return !isFloat && (f == Format::uint8 || f == Format::int8);
        case 16:
            return isFloat ? f == Format::float16 : (f == Format::uint16 || f == Format::int16);
        case 32:
            return isFloat ? f == Format::float32 : (f == Format::uint32 || f == Format::int32);
        case 64:
            return isFloat && f == Format::float64;
        default:
            return false;
    }
}

// The storage keeps half floats as its rounding conversion gives them: NaNs in one form.
void canonicalHalfNaNs(uint8_t* p, int64_t count) {
    for (int64_t i = 0; i < count; ++i, p += 2) {
        uint16_t h;
        std::memcpy(&h, p, 2);
        // All exponent bits set with a nonzero fraction marks a NaN; infinities have a zero
        // fraction and stay as they are.
        if ((h & 0x7C00) == 0x7C00 && (h & 0x03FF) != 0) {
            h = Float16::doubleToFloat16(Float16::halfValue(h));
            std::memcpy(p, &h, 2);
        }
    }
}

// Call only when copiesRows has agreed: it guarantees samples of at least 8 bits, so pixelBytes is
// not 0 in the divisions below.
void copyRows(const TiffImage& page, const TiffTileSamples& tile, Image& image) {
    const int bytes = static_cast<int>(page.bitsPerSample / 8);
    const int64_t pixelBytes = page.samplesPerPixel * bytes;
    const int64_t rowBytes = page.tileWidth * pixelBytes;
    const int64_t inPage = std::min(page.tileWidth, page.width - tile.left);
    const bool swap = bytes > 1 && tile.bigEndian != (std::endian::native == std::endian::big);
    const bool invert = page.isWhiteZero;
    const auto physical = static_cast<int64_t>(tile.data.size());
    ImageData& data = *image.data();
    for (int64_t r = 0; r < page.tileHeight && tile.top + r < page.height; ++r) {
        const int64_t start = r * rowBytes;
        // Counts against the stated length, so a tile that ends at a row border simply stops here.
        const int64_t avail = tile.length - start;
        if (avail <= 0) return;
        const int64_t readable = std::min(page.tileWidth, avail / pixelBytes);
        // A row may end early only between pixels. With 3-byte pixels and a tile 10 wide, 21 bytes
        // give 7 pixels, while 20 give 6 and a remainder of 2 and throw.
        if (readable < page.tileWidth && avail % pixelBytes != 0) {
            throw std::out_of_range("TIFF sample past the end of its tile");
        }
        const int64_t count = std::min(readable, inPage);
        if (count <= 0) continue;
        uint8_t* out = data.row(static_cast<int>(tile.top + r)) + tile.left * pixelBytes;
        const int64_t n = count * pixelBytes;
        // Once the data has run out, physical - start is negative and the clamp makes it 0, so the
        // whole row is zero-filled.
        const int64_t have = std::clamp<int64_t>(physical - start, 0, n);
        if (have > 0) std::memcpy(out, tile.data.data() + start, static_cast<size_t>(have));
        // Filled before the inversion, so missing samples of a white-is-zero page end at the full
        // value, as they do in the plain form.
        if (have < n) std::memset(out + have, 0, static_cast<size_t>(n - have));
        if (swap) {
            for (int64_t i = 0; i < n; i += bytes) std::reverse(out + i, out + i + bytes);
        }
        if (invert) {
            for (int64_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(~out[i]);
        }
        // Follows the swap because the NaN test needs the halves in machine order.
        if (image.format() == Format::float16) canonicalHalfNaNs(out, n / 2);
    }
}

}  // namespace

// Each condition beyond copiesRows rules out one of the later steps of copyRows: the byte swap,
// the inversion and the rewriting of half-float NaNs. A new step there needs a condition here.
bool tiffRowsAreStorage(const TiffImage& page, const Image& image, bool bigEndian) {
    const bool nativeOrder =
        page.bitsPerSample == 8 || bigEndian == (std::endian::native == std::endian::big);
    return copiesRows(page, image) && nativeOrder && !page.isWhiteZero &&
           image.format() != Format::float16;
}

void writeTileSamplesPlain(const TiffImage& page, const TiffTileSamples& tile, Image& image) {
    ImageData& data = *image.data();
    const double max = image.maxChannelValue();
    const bool isFloat = page.sampleFormat == TiffFormat::float_;
    const bool cmyk = page.photometricType == TiffPhotometricType::cmyk;
    const int64_t spp = page.samplesPerPixel;
    SampleReader reader(tile);
    auto sample = [&] { return readSample(reader, page); };
    for (int64_t r = 0; r < page.tileHeight; ++r) {
        const int64_t y = tile.top + r;
        // Rows run downwards, so nothing after the first one below the page can matter.
        if (y >= page.height) return;
        for (int64_t c = 0; c < page.tileWidth; ++c) {
            // Checked once per pixel: a tile ending between two pixels stops quietly and leaves
            // the remaining pixels untouched, while one ending inside a pixel throws from the
            // reader.
            if (reader.atEnd()) return;
            const int64_t x = tile.left + c;
            const bool inside = x < page.width;
            // With colourSamples at 0, the number of samples alone decides how a pixel is written.
            if (page.colourSamples > 0) {
                writeColoursAndAlpha(reader, page, data, x, y, inside);
            } else if (spp == 1) {
                double a = sample();
                if (!isFloat && page.isWhiteZero) a = max - a;
                if (inside) data.setPixelR(x, y, a);
            } else if (spp == 2) {
                const double a = sample();
                const double b = sample();
                // The second sample goes in as alpha, with green and blue at 0.
                if (inside) data.setPixelRgba(x, y, a, 0, 0, b);
            } else if (spp == 3) {
                const double a = sample();
                const double b = sample();
                const double c3 = sample();
                if (inside) data.setPixelRgb(x, y, a, b, c3);
            } else if (spp >= 4) {
                const double a = sample();
                const double b = sample();
                const double c3 = sample();
                const double d = sample();
                // Tested only after the four reads, so that the reader stays in step with the
                // columns.
                if (!inside) continue;
                if (cmyk && !isFloat) {
                    double rgb[3];
                    // Inks are scaled by the maximum of the file's sample width, unlike the
                    // inversion above, which uses the image's.
                    inksToRgb(a, b, c3, d, integerSampleMax(page.bitsPerSample), rgb);
                    data.setPixelRgb(x, y, rgb[0], rgb[1], rgb[2]);
                } else {
                    data.setPixelRgba(x, y, a, b, c3, d);
                }
            }
        }
    }
}

// Pages accepted by copiesRows should look the same by either path, so a conversion added to the
// plain form needs a matching step in copyRows or a refusal in copiesRows.
void writeTileSamples(const TiffImage& page, const TiffTileSamples& tile, Image& image) {
    if (copiesRows(page, image)) {
        copyRows(page, tile, image);
    } else {
        writeTileSamplesPlain(page, tile, image);
    }
}

}  // namespace codec
