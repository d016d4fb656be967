#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "color/channel_iterator.h"
#include "color/color.h"
#include "color/format.h"
#include "image/image_data.h"
#include "image/palette.h"

namespace codec {

// A cursor on one pixel of an ImageData: it reads and writes the channels in place and walks
// the storage row by row (moveNext). It has the colour vocabulary of Color: channels by count
// (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA); a pixel without an alpha channel reads alpha as
// maxChannelValue (opaque); a palette pixel stores its entry number in its one channel and
// reads r, g, b, a and [] through the palette (an entry beyond the table reads 0, alpha the
// palette's maximum).
//
// Writes: uint8 named setters, [] and index clamp to 0..255 then truncate; setRgb/setRgba on
// uint8 keep the low 8 bits; the other integer formats keep the low bits everywhere; the
// sub-byte formats clamp to 0..1, 0..3, 0..15; floats round to their precision. A write to a
// channel the pixel lacks is ignored. A channel outside the storage throws std::out_of_range
// (a uint1 read there gives 0). Coordinates are not checked.
//
// A pixel refers to its storage and owns nothing; it stays valid while the storage lives.
// Copying a Pixel copies the cursor (a second cursor on the same pixel), not the values.
// The default pixel (PixelUndefined) stands for no data: every channel reads 0.
class Pixel {
  public:
    // PixelUndefined.
    Pixel();
    // A cursor on `data`, before the first pixel.
    explicit Pixel(ImageData& data);

    static Pixel undefined() { return Pixel(); }
    bool isUndefined() const { return undefined_; }

    ImageData& image() const { return *data_; }
    int64_t x() const { return x_; }
    int64_t y() const { return y_; }
    // 8 bits and more: element of channel 0. Sub-byte: byte holding the start of channel 0.
    int64_t elementIndex() const { return index_; }
    int64_t byteIndex() const { return index_; }
    // Sub-byte: bit of that start, 0 being the top bit.
    int bitIndex() const { return bitIndex_; }

    void setPosition(int64_t x, int64_t y);
    // Next pixel in row order; false when there is none.
    bool moveNext();
    Pixel& current() { return *this; }

    Format format() const { return format_; }
    // Channels: the palette's with a palette, else the storage's.
    int length() const;
    double maxChannelValue() const;
    Palette* palette() const { return palette_; }

    double operator[](int c) const { return get(c); }
    double get(int c) const;
    void set(int c, double v);  // `[]=`

    double r() const;
    double g() const;
    double b() const;
    double a() const;
    double index() const;
    void setR(double v);
    void setG(double v);
    void setB(double v);
    void setA(double v);
    void setIndex(double v);
    void setRgb(double r, double g, double b);
    void setRgba(double r, double g, double b, double a);

    double rNormalized() const { return r() / maxChannelValue(); }
    double gNormalized() const { return g() / maxChannelValue(); }
    double bNormalized() const { return b() / maxChannelValue(); }
    double aNormalized() const { return a() / maxChannelValue(); }
    void setRNormalized(double v) { setR(v * maxChannelValue()); }
    void setGNormalized(double v) { setG(v * maxChannelValue()); }
    void setBNormalized(double v) { setB(v * maxChannelValue()); }
    void setANormalized(double v) { setA(v * maxChannelValue()); }

    // r for two channels, else the BT.601 luma of r, g, b.
    double luminance() const;

    // With a palette on both sides the entry number is copied; otherwise r, g, b, a are
    // written through the named setters.
    void set(const Color& color);
    void set(const Pixel& other);

    // The channel values as a plain colour: the palette's format and channels for a palette
    // pixel, else the storage's.
    Color toColor() const;
    // A new colour of `format` holding this pixel's values converted, same channel count.
    Color convert(Format format) const;

    Pixel clone() const { return *this; }
    ChannelIterator<Pixel> iterator() const { return ChannelIterator<Pixel>(*this); }

    size_t hashCode() const;
    // Same length and channel values; PixelUndefined equals only PixelUndefined.
    bool operator==(const Pixel& other) const;
    bool operator==(const Color& other) const;
    // Same length as the list and the same first min(length, 4) values.
    bool equalsList(std::span<const double> values) const;
    bool equalsList(std::initializer_list<double> values) const {
        return equalsList(std::span<const double>(values.begin(), values.size()));
    }

  private:
    friend class ImageData;
    void bind(ImageData& data);
    double rawGet(int c) const;                     // stored channel c (no palette lookup)
    void rawSet(int c, double v, bool clampUint8);  // stored channel c
    void checkElement(int64_t e) const;

    ImageData* data_;
    uint8_t* bytes_ = nullptr;
    int64_t size_ = 0;  // elements (8 bits and more) or bytes (sub-byte)
    int64_t width_ = 0;
    int64_t height_ = 0;
    int64_t rowStride_ = 0;
    Palette* palette_ = nullptr;
    Format format_ = Format::uint8;
    int numChannels_ = 0;
    int fieldBits_ = 0;  // sub-byte field width; 0 for the formats of 8 bits and more
    bool undefined_ = false;
    int64_t x_ = -1;
    int64_t y_ = 0;
    int64_t index_ = 0;
    int bitIndex_ = 0;
};

using PixelUndefined = Pixel;

// The typed members name the cursor of each format; they are the same cursor.
template <Format F>
class PixelOf : public Pixel {
  public:
    explicit PixelOf(ImageData& data) : Pixel(data) {}
};
using PixelUint1 = PixelOf<Format::uint1>;
using PixelUint2 = PixelOf<Format::uint2>;
using PixelUint4 = PixelOf<Format::uint4>;
using PixelUint8 = PixelOf<Format::uint8>;
using PixelUint16 = PixelOf<Format::uint16>;
using PixelUint32 = PixelOf<Format::uint32>;
using PixelInt8 = PixelOf<Format::int8>;
using PixelInt16 = PixelOf<Format::int16>;
using PixelInt32 = PixelOf<Format::int32>;
using PixelFloat16 = PixelOf<Format::float16>;
using PixelFloat32 = PixelOf<Format::float32>;
using PixelFloat64 = PixelOf<Format::float64>;

// Walks the rectangle left..right x top..bottom (inclusive) row by row with one cursor. The
// rectangle lies inside the storage and is at least 1 x 1.
class PixelRangeIterator {
  public:
    PixelRangeIterator(Pixel pixel, int64_t x, int64_t y, int64_t width, int64_t height);
    bool moveNext();
    Pixel& current() { return pixel_; }

  private:
    Pixel pixel_;
    int64_t left_;
    int64_t right_;
    int64_t bottom_;
    bool empty_;
};

// Range-for adapter over a cursor: `for (Pixel& p : imageData)`.
struct PixelSentinel {};
class PixelIterator {
  public:
    explicit PixelIterator(Pixel p) : pixel_(p) { valid_ = pixel_.moveNext(); }
    Pixel& operator*() { return pixel_; }
    PixelIterator& operator++() {
        valid_ = pixel_.moveNext();
        return *this;
    }
    bool operator!=(PixelSentinel) const { return valid_; }
    bool operator==(PixelSentinel) const { return !valid_; }

  private:
    Pixel pixel_;
    bool valid_ = false;
};

inline PixelIterator ImageData::begin() {
    return PixelIterator(iterator());
}
inline PixelIterator ImageData::begin() const {
    return PixelIterator(iterator());
}
inline PixelSentinel ImageData::end() const {
    return {};
}

}  // namespace codec
