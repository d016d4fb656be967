#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>

#include "color/channel_iterator.h"
#include "color/channel_store.h"
#include "color/color.h"
#include "color/format.h"
#include "image/image_data.h"
#include "image/palette.h"
#include "util/color_util.h"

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

  protected:
    friend class ImageData;
    void bind(ImageData& data);
    void checkElement(int64_t e) const;
    void rawSet(int c, double v, bool clampUint8);  // stored channel c, one dispatch

    // The typed bodies of the accessors: each generic accessor dispatches once on the format
    // to one of these; PixelOf<F> calls them directly.
    template <Format F>
    double rawGetT(int c) const;  // stored channel c (no palette lookup)
    template <Format F>
    void rawSetT(int c, double v, bool clampUint8);  // stored channel c
    template <Format F>
    double getT(int c) const;
    template <Format F>
    double rT() const;
    template <Format F>
    double gT() const;
    template <Format F>
    double bT() const;
    template <Format F>
    double aT() const;
    template <Format F>
    void setGT(double v);
    template <Format F>
    void setBT(double v);
    template <Format F>
    void setAT(double v);
    template <Format F>
    void setRgbT(double r, double g, double b);
    template <Format F>
    void setRgbaT(double r, double g, double b, double a);
    template <Format F>
    bool moveNextT();
    template <Format F>
    double maxChannelValueT() const;
    template <Format F>
    double luminanceT() const {
        return length() == 2 ? rT<F>() : getLuminance(rT<F>(), gT<F>(), bT<F>());
    }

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

// The cursor of one format known at compile time: the same cursor as Pixel, whose accessors
// here run the typed code without a switch. Algorithms that dispatch on the format once use
// these in their loops. Made on storage of format F only (std::invalid_argument otherwise).
template <Format F>
class PixelOf : public Pixel {
  public:
    explicit PixelOf(ImageData& data) : Pixel(data) {
        if (data.format() != F) throw std::invalid_argument("cursor of another format");
    }

    Format format() const { return F; }
    double maxChannelValue() const { return maxChannelValueT<F>(); }
    bool moveNext() { return moveNextT<F>(); }
    PixelOf& current() { return *this; }

    double operator[](int c) const { return getT<F>(c); }
    double get(int c) const { return getT<F>(c); }
    void set(int c, double v) {
        if (c < 0) throw std::out_of_range("negative channel index");
        rawSetT<F>(c, v, true);
    }
    double r() const { return rT<F>(); }
    double g() const { return gT<F>(); }
    double b() const { return bT<F>(); }
    double a() const { return aT<F>(); }
    double index() const { return rawGetT<F>(0); }
    void setR(double v) { rawSetT<F>(0, v, true); }
    void setG(double v) { setGT<F>(v); }
    void setB(double v) { setBT<F>(v); }
    void setA(double v) { setAT<F>(v); }
    void setIndex(double v) { rawSetT<F>(0, v, true); }
    void setRgb(double r, double g, double b) { setRgbT<F>(r, g, b); }
    void setRgba(double r, double g, double b, double a) { setRgbaT<F>(r, g, b, a); }
    double luminance() const { return luminanceT<F>(); }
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

// ---- Typed bodies ----------------------------------------------------------------------------

template <Format F>
double Pixel::rawGetT(int c) const {
    if (c >= numChannels_) return 0;
    if constexpr (isSubByteFormat(F)) {
        constexpr int w = formatSize(F);
        // Channel c starts c fields after the pixel's first bit; fields never straddle bytes.
        const int64_t offset = bitIndex_ + static_cast<int64_t>(c) * w;
        const int64_t p = index_ + (offset >> 3);
        if (p < 0 || p >= size_) {
            if constexpr (F == Format::uint1) return 0;
            checkElement(p);
        }
        const int shift = 8 - w - static_cast<int>(offset & 7);
        return (bytes_[p] >> shift) & ((1 << w) - 1);
    } else {
        const int64_t e = index_ + c;
        checkElement(e);
        return elementValue<F>(loadElement<FormatElement<F>>(bytes_, static_cast<size_t>(e)));
    }
}

template <Format F>
void Pixel::rawSetT(int c, double v, bool clampUint8) {
    if (c >= numChannels_) return;
    if constexpr (isSubByteFormat(F)) {
        constexpr int w = formatSize(F);
        constexpr int m = (1 << w) - 1;
        const int64_t offset = bitIndex_ + static_cast<int64_t>(c) * w;
        const int64_t p = index_ + (offset >> 3);
        const int value = static_cast<int>(truncClamp(v, 0, m));
        checkElement(p);
        const int shift = 8 - w - static_cast<int>(offset & 7);
        bytes_[p] = static_cast<uint8_t>((bytes_[p] & ~(m << shift)) | (value << shift));
    } else {
        const int64_t e = index_ + c;
        FormatElement<F> value;
        if constexpr (F == Format::uint8) {
            value = clampUint8 ? static_cast<uint8_t>(truncClamp(v, 0, 255)) : wrapElement<F>(v);
        } else {
            value = wrapElement<F>(v);
        }
        checkElement(e);
        storeElement(bytes_, static_cast<size_t>(e), value);
    }
}

template <Format F>
double Pixel::getT(int c) const {
    if (c < 0) throw std::out_of_range("negative channel index");
    if (palette_ != nullptr) return palette_->get(static_cast<int64_t>(rawGetT<F>(0)), c);
    return rawGetT<F>(c);
}

template <Format F>
double Pixel::rT() const {
    if (palette_ != nullptr) return palette_->getRed(static_cast<int64_t>(rawGetT<F>(0)));
    return rawGetT<F>(0);
}

template <Format F>
double Pixel::gT() const {
    if (palette_ != nullptr) return palette_->getGreen(static_cast<int64_t>(rawGetT<F>(0)));
    return rawGetT<F>(numChannels_ <= 2 ? 0 : 1);
}

template <Format F>
double Pixel::bT() const {
    if (palette_ != nullptr) return palette_->getBlue(static_cast<int64_t>(rawGetT<F>(0)));
    return rawGetT<F>(numChannels_ <= 2 ? 0 : 2);
}

template <Format F>
double Pixel::aT() const {
    if (palette_ != nullptr) return palette_->getAlpha(static_cast<int64_t>(rawGetT<F>(0)));
    if (numChannels_ == 2) return rawGetT<F>(1);
    if (numChannels_ >= 4) return rawGetT<F>(3);
    return maxChannelValueT<F>();
}

template <Format F>
void Pixel::setGT(double v) {
    if (numChannels_ == 2) rawSetT<F>(0, v, true);
    if (numChannels_ >= 3) rawSetT<F>(1, v, true);
}

template <Format F>
void Pixel::setBT(double v) {
    if (numChannels_ == 2) rawSetT<F>(0, v, true);
    if (numChannels_ >= 3) rawSetT<F>(2, v, true);
}

template <Format F>
void Pixel::setAT(double v) {
    if (numChannels_ == 2) rawSetT<F>(1, v, true);
    if (numChannels_ >= 4) rawSetT<F>(3, v, true);
}

template <Format F>
void Pixel::setRgbT(double r, double g, double b) {
    if (numChannels_ <= 0) return;
    rawSetT<F>(0, r, false);
    if (numChannels_ >= 3) {
        rawSetT<F>(1, g, false);
        rawSetT<F>(2, b, false);
    }
}

template <Format F>
void Pixel::setRgbaT(double r, double g, double b, double a) {
    if (numChannels_ <= 0) return;
    rawSetT<F>(0, r, false);
    if (numChannels_ == 2) {
        rawSetT<F>(1, a, false);
    } else if (numChannels_ >= 3) {
        rawSetT<F>(1, g, false);
        rawSetT<F>(2, b, false);
        if (numChannels_ >= 4) rawSetT<F>(3, a, false);
    }
}

template <Format F>
bool Pixel::moveNextT() {
    if constexpr (!isSubByteFormat(F)) {
        ++x_;
        if (x_ >= width_) {
            x_ = 0;
            ++y_;
            if (y_ >= height_) return false;
        }
        index_ += numChannels_;
        return index_ >= 0 && index_ < size_;
    } else {
        // An empty packed image has no pixels, although its storage holds one byte.
        if (width_ <= 0 || height_ <= 0) return false;
        ++x_;
        if (x_ >= width_) {
            x_ = 0;
            ++y_;
            bitIndex_ = 0;
            index_ = y_ * rowStride_;
            return y_ < height_;
        }
        const int64_t offset = bitIndex_ + static_cast<int64_t>(numChannels_) * formatSize(F);
        index_ += offset >> 3;
        bitIndex_ = static_cast<int>(offset & 7);
        return index_ < size_;
    }
}

template <Format F>
double Pixel::maxChannelValueT() const {
    if (palette_ != nullptr) return palette_->maxChannelValue();
    return static_cast<double>(formatMaxValue(F));
}

}  // namespace codec
