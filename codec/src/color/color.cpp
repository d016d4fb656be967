/*
 * Keeps up to four channel values in a union and converts them to and from double by the colour's
 * format. Both get and set pick the union member from format_, so their two switches must agree on
 * the member each format uses. Hashing and comparison read through get, which lets colours of
 * different formats compare as numbers. The packed classes build their data() straight from the
 * unpacked bytes, and a constant colour fills its bytes once and then refuses writes.
 */
#include "color/color.h"

#include <functional>
#include <stdexcept>

#include "color/channel_store.h"
#include "util/color_util.h"

namespace codec {

Color::Color(Format format, int numChannels) : format_(format) {
    // The range is checked before the cast below, since 256 would narrow to 0 and pass as an empty
    // colour. Later indexing relies on this bound because each union array holds four elements.
    if (numChannels < 0 || numChannels > 4) {
        throw std::invalid_argument("a colour has 0 to 4 channels");
    }
    length_ = static_cast<uint8_t>(numChannels);
}

Color Color::rgba(Format format, double r, double g, double b, double a) {
    Color c(format, 4);
    c.setRgba(r, g, b, a);
    return c;
}

double Color::get(int i) const {
    if (i < 0) throw std::out_of_range("negative channel index");
    // A constant colour answers its four stored bytes even when its length is three, so this test
    // must precede the length check.
    if (constant_) return i < 4 ? v_.u8[i] : 0;
    if (i >= length_) return 0;
    switch (format_) {
        case Format::uint1:
        case Format::uint2:
        case Format::uint4:
        case Format::uint8:
            return v_.u8[i];
        case Format::uint16:
            return v_.u16[i];
        case Format::uint32:
            return v_.u32[i];
        case Format::int8:
            return v_.i8[i];
        case Format::int16:
            return v_.i16[i];
        case Format::int32:
            return v_.i32[i];
        case Format::float16:
            return Float16::halfValue(v_.u16[i]);
        case Format::float32:
            return v_.f32[i];
        case Format::float64:
            break;
    }
    return v_.f64[i];
}

void Color::set(int i, double v) {
    if (i < 0) throw std::out_of_range("negative channel index");
    if (constant_ || i >= length_) return;
    switch (format_) {
        case Format::uint1:
            v_.u8[i] = v != 0 ? 1 : 0;
            break;
        case Format::uint2:
            // Masking wraps instead of clamping: 5 is stored as 1 and -1 as 3, whereas uint4 turns
            // 20 into 15.
            v_.u8[i] = static_cast<uint8_t>(truncToInt(v) & 3);
            break;
        case Format::uint4:
            v_.u8[i] = static_cast<uint8_t>(truncClamp(v, 0, 15));
            break;
        case Format::uint8:
            v_.u8[i] = wrapElement<Format::uint8>(v);
            break;
        case Format::uint16:
            v_.u16[i] = wrapElement<Format::uint16>(v);
            break;
        case Format::uint32:
            v_.u32[i] = wrapElement<Format::uint32>(v);
            break;
        case Format::int8:
            v_.i8[i] = wrapElement<Format::int8>(v);
            break;
        case Format::int16:
            v_.i16[i] = wrapElement<Format::int16>(v);
            break;
        case Format::int32:
            v_.i32[i] = wrapElement<Format::int32>(v);
            break;
        case Format::float16:
            v_.u16[i] = wrapElement<Format::float16>(v);
            break;
        case Format::float32:
            v_.f32[i] = wrapElement<Format::float32>(v);
            break;
        case Format::float64:
            v_.f64[i] = v;
            break;
    }
}

// Colours with zero, one or three channels have no alpha and give the format maximum, 255 for
// uint8 or 1 for floats, so aNormalized yields 1.
double Color::a() const {
    if (constant_ && length_ == 4) return v_.u8[3];
    if (length_ == 2) return get(1);
    if (length_ == 4) return get(3);
    return maxChannelValue();
}

// Two channels take r and a directly, because setG and setB also write channel 0 there and would
// leave b in place of r. With three channels setA aims at channel 3, which set ignores; with one,
// only r is kept.
void Color::setRgba(double r, double g, double b, double a) {
    setR(r);
    if (length_ == 2) {
        set(1, a);
    } else if (length_ >= 3) {
        setG(g);
        setB(b);
        setA(a);
    }
}

double Color::luminance() const {
    return length_ == 2 ? r() : getLuminance(r(), g(), b());
}

// Values are hashed as doubles, so a uint8 and a float32 colour that compare equal also hash
// alike.
size_t Color::hashCode() const {
    return channelValuesHash(*this);
}

bool Color::operator==(const Color& other) const {
    return sameChannelValues(*this, other);
}

namespace {

// Returning C keeps the derived type, and with it data(), which Color::rgba would lose.
template <typename C>
C makeRgba(double r, double g, double b, double a) {
    C c(4);
    c.setRgba(r, g, b, a);
    return c;
}

}  // namespace

ColorUint1 ColorUint1::rgba(double r, double g, double b, double a) {
    return makeRgba<ColorUint1>(r, g, b, a);
}
int ColorUint1::data() const {
    int d = 0;
    // Channels 1, 0, 1 give 128 + 32 = 160; unused low bits stay 0.
    for (int i = 0; i < length_; ++i) d |= v_.u8[i] << (7 - i);
    return d;
}

ColorUint2 ColorUint2::rgba(double r, double g, double b, double a) {
    return makeRgba<ColorUint2>(r, g, b, a);
}
int ColorUint2::data() const {
    int d = 0;
    // Channels 3, 1 give 192 + 16 = 208.
    for (int i = 0; i < length_; ++i) d |= v_.u8[i] << (6 - 2 * i);
    return d;
}

ColorUint4 ColorUint4::rgba(double r, double g, double b, double a) {
    return makeRgba<ColorUint4>(r, g, b, a);
}
std::array<uint8_t, 2> ColorUint4::data() const {
    std::array<uint8_t, 2> d{};
    // A colour holds at most four channels; the bound says so to the optimiser too.
    const int channels = std::min<int>(length_, 4);
    for (int i = 0; i < channels; ++i) {
        // Even channels take the high nibble, so 1, 2, 3 pack to 0x12, 0x30.
        d[i / 2] |= static_cast<uint8_t>(v_.u8[i] << ((i & 1) ? 0 : 4));
    }
    return d;
}

// More than four values throw in the constructor before any is stored; an empty span gives a
// colour of no channels.
ColorUint8 ColorUint8::fromList(std::span<const double> values) {
    ColorUint8 c(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) c.set(static_cast<int>(i), values[i]);
    return c;
}

ColorUint8 ColorUint8::from(const Color& other) {
    ColorUint8 c(other.length());
    for (int i = 0; i < other.length(); ++i) c.set(i, other[i]);
    return c;
}

ColorRgb8::ColorRgb8(double r, double g, double b) : ColorUint8(3) {
    set(0, r);
    set(1, g);
    set(2, b);
}

ColorRgba8::ColorRgba8(double r, double g, double b, double a) : ColorUint8(4) {
    set(0, r);
    set(1, g);
    set(2, b);
    set(3, a);
}

ConstColorUint8::ConstColorUint8(uint32_t data, int numChannels)
    : Color(Format::uint8, numChannels), data_(data) {
    // All four bytes are written directly, as set would drop byte 3 of a three-channel colour.
    // 0x04030201 gives 1, 2, 3, 4.
    for (int i = 0; i < 4; ++i) v_.u8[i] = static_cast<uint8_t>(data >> (8 * i));
    constant_ = true;
}

}  // namespace codec
