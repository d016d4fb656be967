#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>

#include "color/channel_iterator.h"
#include "color/format.h"

namespace codec {

class Palette;

// A free-standing colour: 0 to 4 channel values in one channel format, kept inline (no
// allocation). Channels by count: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA. Values travel as
// doubles (exact for every integer format); each format stores them by its own rule:
//   uint1: 1 for any non-zero value; uint2: low two bits of the integer part;
//   uint4: integer part clamped to 0..15; other integers: low bits of the integer part
//   (two's complement for the signed ones); float16: rounded half pattern; float32: rounded
//   to single; float64: as given.
// A NaN or infinite value stored into an integer format throws std::invalid_argument.
// A colour without an alpha channel reads alpha as its format's maximum (fully opaque).
// The members ColorUint8, ColorRgb8, ... below are thin typed constructors of this class.
class Color {
  public:
    // A colour of no channels.
    Color() = default;
    // numChannels (0..4) zero channels of the format.
    Color(Format format, int numChannels);
    // A four-channel colour holding r, g, b, a stored by the format's rule.
    static Color rgba(Format format, double r, double g, double b, double a);

    Format format() const { return format_; }
    int length() const { return length_; }
    double maxChannelValue() const { return static_cast<double>(formatMaxValue(format_)); }
    // A plain colour has no palette (pixels of palette images do).
    const Palette* palette() const { return nullptr; }

    // Channel i; 0 at or beyond `length`. A negative index throws std::out_of_range.
    double operator[](int i) const { return get(i); }
    double get(int i) const;
    // Stores v into channel i; ignored at or beyond `length`.
    void set(int i, double v);

    double r() const { return length_ == 0 ? 0 : get(0); }
    double g() const { return length_ == 0 ? 0 : get(length_ <= 2 ? 0 : 1); }
    double b() const { return length_ == 0 ? 0 : get(length_ <= 2 ? 0 : 2); }
    double a() const;
    double index() const { return get(0); }
    void setR(double v) { set(0, v); }
    void setG(double v) { set(length_ == 2 ? 0 : 1, v); }
    void setB(double v) { set(length_ == 2 ? 0 : 2, v); }
    void setA(double v) { set(length_ == 2 ? 1 : 3, v); }
    void setRgba(double r, double g, double b, double a);

    double aNormalized() const { return a() / maxChannelValue(); }
    // r for grey and alpha, else the BT.601 luma of r, g, b.
    double luminance() const;

    Color clone() const { return *this; }
    ChannelIterator<Color> iterator() const { return ChannelIterator<Color>(*this); }

    // Order-dependent combination of the channel values.
    size_t hashCode() const;
    // Same length and equal channel values (as numbers), whatever the formats.
    bool operator==(const Color& other) const;

  protected:
    Format format_ = Format::uint8;
    uint8_t length_ = 0;
    bool constant_ = false;  // ConstColorUint8: reads bytes 0..3, ignores writes
    union {
        std::array<uint8_t, 4> u8;    // uint1, uint2, uint4 (unpacked), uint8
        std::array<uint16_t, 4> u16;  // uint16, float16 patterns
        std::array<uint32_t, 4> u32;
        std::array<int8_t, 4> i8;
        std::array<int16_t, 4> i16;
        std::array<int32_t, 4> i32;
        std::array<float, 4> f32;
        std::array<double, 4> f64{};
    } v_;
};

// Equality of values between colours of any kind with `length` and `operator[]` (colours and
// pixels): same length and channel values.
template <typename A, typename B>
bool sameChannelValues(const A& a, const B& b) {
    if (a.length() != b.length()) return false;
    for (int i = 0; i < a.length(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// Order-dependent hash of the channel values: equal for equal value sequences.
template <typename C>
size_t channelValuesHash(const C& c) {
    size_t h = static_cast<size_t>(c.length());
    for (int i = 0; i < c.length(); ++i) {
        const double v = c[i] + 0.0;  // folds -0.0 into 0.0, which compare equal
        h = h * 1000003u ^ std::hash<double>{}(v);
    }
    return h;
}

// The packed members. Their `data` is the packed form: ColorUint1 channel i in bit 7 - i,
// ColorUint2 channel i in bits 7 - 2i and 6 - 2i, ColorUint4 two channels per byte, high
// nibble first.
class ColorUint1 : public Color {
  public:
    explicit ColorUint1(int numChannels) : Color(Format::uint1, numChannels) {}
    static ColorUint1 rgba(double r, double g, double b, double a);
    int data() const;
};
class ColorUint2 : public Color {
  public:
    explicit ColorUint2(int numChannels) : Color(Format::uint2, numChannels) {}
    static ColorUint2 rgba(double r, double g, double b, double a);
    int data() const;
};
class ColorUint4 : public Color {
  public:
    explicit ColorUint4(int numChannels) : Color(Format::uint4, numChannels) {}
    static ColorUint4 rgba(double r, double g, double b, double a);
    std::array<uint8_t, 2> data() const;
};

class ColorUint8 : public Color {
  public:
    explicit ColorUint8(int numChannels) : Color(Format::uint8, numChannels) {}
    // One channel per value (at most four), each its low 8 bits.
    static ColorUint8 fromList(std::span<const double> values);
    static ColorUint8 fromList(std::initializer_list<double> values) {
        return fromList(std::span<const double>(values.begin(), values.size()));
    }
    // A copy of other's channels (other is an 8-bit colour).
    static ColorUint8 from(const Color& other);
};
class ColorRgb8 : public ColorUint8 {
  public:
    ColorRgb8(double r, double g, double b);
};
class ColorRgba8 : public ColorUint8 {
  public:
    ColorRgba8(double r, double g, double b, double a);
};

// The list members of 16 bits and more: a thin typed constructor per format.
template <Format F>
class ColorOf : public Color {
  public:
    explicit ColorOf(int numChannels) : Color(F, numChannels) {}
    static ColorOf rgba(double r, double g, double b, double a) {
        ColorOf c(4);
        c.setRgba(r, g, b, a);
        return c;
    }
};
using ColorUint16 = ColorOf<Format::uint16>;
using ColorUint32 = ColorOf<Format::uint32>;
using ColorInt8 = ColorOf<Format::int8>;
using ColorInt16 = ColorOf<Format::int16>;
using ColorInt32 = ColorOf<Format::int32>;
using ColorFloat16 = ColorOf<Format::float16>;
using ColorFloat32 = ColorOf<Format::float32>;
using ColorFloat64 = ColorOf<Format::float64>;

// Immutable 8-bit colours held in one 32-bit integer, channel k in byte k (r in the low byte).
// `[]` answers bytes 0..3 whatever the length; writes are ignored.
class ConstColorUint8 : public Color {
  public:
    explicit ConstColorUint8(uint32_t data) : ConstColorUint8(data, 4) {}
    uint32_t data() const { return data_; }

  protected:
    ConstColorUint8(uint32_t data, int numChannels);
    uint32_t data_;
};
class ConstColorRgb8 : public ConstColorUint8 {
  public:
    explicit ConstColorRgb8(uint32_t data) : ConstColorUint8(data, 3) {}
};

}  // namespace codec
