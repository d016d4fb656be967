/*
 * Implements a cursor over an image's storage that caches the buffer address, sizes and palette,
 * so an access need not go back to the image. bind takes those copies, and setPosition turns (x,
 * y) into an element index, or into a byte and bit index for sub-byte formats. The accessors then
 * dispatch on the format once per call and hand over to typed templates. A default cursor is
 * marked undefined and its channel reads give 0 until it is bound. PixelRangeIterator drives such
 * a cursor over a rectangle.
 */
#include "image/pixel.h"

#include <stdexcept>

#include "color/channel_store.h"
#include "image/convert_color.h"

namespace codec {

Pixel::Pixel() : data_(&nullImageData()) {
    bind(*data_);
    // Must follow bind, which clears the flag.
    undefined_ = true;
}

Pixel::Pixel(ImageData& data) : data_(&data) {
    bind(data);
}

void Pixel::bind(ImageData& data) {
    data_ = &data;
    bytes_ = data.data();
    format_ = data.format();
    numChannels_ = data.numChannels();
    palette_ = data.palette();
    width_ = data.width();
    height_ = data.height();
    rowStride_ = static_cast<int64_t>(data.rowStride());
    // A value of 0 marks formats of whole elements and selects the index arithmetic in
    // setPosition. size_ uses the same unit as index_: bytes for sub-byte formats, elements for
    // the others.
    fieldBits_ = isSubByteFormat(format_) ? formatSize(format_) : 0;
    size_ = static_cast<int64_t>(fieldBits_ ? data.length() : data.elementCount());
    undefined_ = false;
    // Column -1 puts the cursor just before the first pixel, so moveNext has to run before the
    // first read.
    setPosition(-1, 0);
}

namespace {

// Two's complement arithmetic without overflow traps: coordinates far outside the image give
// some index far outside the storage, which the element check then rejects.
int64_t mulWrap(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
int64_t addWrap(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// Runs body.template operator()<F>() for the format: the one switch of an access.
template <typename Body>
decltype(auto) onFormat(Format f, Body&& body) {
    return dispatchFormat(f, [&](auto tag) -> decltype(auto) {
        return body.template operator()<decltype(tag)::value>();
    });
}

}  // namespace

void Pixel::setPosition(int64_t x, int64_t y) {
    x_ = x;
    y_ = y;
    if (fieldBits_ == 0) {
        // With width 10 and 3 channels, (2, 1) gives 3 * (2 + 10) = 36.
        index_ = mulWrap(numChannels_, addWrap(x, mulWrap(y, width_)));
    } else {
        // Arithmetic shift and AND 7: column -1 lies just before column 0.
        const int64_t q = mulWrap(x, numChannels_ * fieldBits_);
        // With 3 uint1 channels, x = 5 gives q = 15, so byte 1 and bit 7 of the row; x = -1 gives
        // q = -3, so byte -1 and bit 5. A division would round -3 to byte 0 instead.
        index_ = addWrap(mulWrap(y, rowStride_), q >> 3);
        bitIndex_ = static_cast<int>(q & 7);
    }
}

void Pixel::rawSet(int c, double v, bool clampUint8) {
    onFormat(format_, [&]<Format F>() { rawSetT<F>(c, v, clampUint8); });
}

bool Pixel::moveNext() {
    return onFormat(format_, [&]<Format F>() { return moveNextT<F>(); });
}

int Pixel::length() const {
    // A palette pixel counts the channels of its palette entry, although it stores a single
    // number.
    return palette_ != nullptr ? palette_->numChannels() : numChannels_;
}

double Pixel::maxChannelValue() const {
    if (palette_ != nullptr) return palette_->maxChannelValue();
    return static_cast<double>(formatMaxValue(format_));
}

void Pixel::checkElement(int64_t e) const {
    if (e < 0 || e >= size_) throw std::out_of_range("pixel channel outside the image data");
}

double Pixel::get(int c) const {
    // Tested first, so a negative channel throws on an undefined cursor too.
    if (c < 0) throw std::out_of_range("negative channel index");
    if (undefined_) return 0;
    return onFormat(format_, [&]<Format F>() { return getT<F>(c); });
}

void Pixel::set(int c, double v) {
    if (c < 0) throw std::out_of_range("negative channel index");
    onFormat(format_, [&]<Format F>() { rawSetT<F>(c, v, true); });
}

double Pixel::r() const {
    if (undefined_) return 0;
    return onFormat(format_, [&]<Format F>() { return rT<F>(); });
}

double Pixel::g() const {
    if (undefined_) return 0;
    return onFormat(format_, [&]<Format F>() { return gT<F>(); });
}

double Pixel::b() const {
    if (undefined_) return 0;
    return onFormat(format_, [&]<Format F>() { return bT<F>(); });
}

double Pixel::a() const {
    if (undefined_) return 0;
    return onFormat(format_, [&]<Format F>() { return aT<F>(); });
}

double Pixel::index() const {
    if (undefined_) return 0;
    // Reads stored channel 0 directly, which for a palette image is the entry number and not a
    // colour.
    return onFormat(format_, [&]<Format F>() { return rawGetT<F>(0); });
}

void Pixel::setR(double v) {
    onFormat(format_, [&]<Format F>() { rawSetT<F>(0, v, true); });
}
void Pixel::setG(double v) {
    onFormat(format_, [&]<Format F>() { setGT<F>(v); });
}
void Pixel::setB(double v) {
    onFormat(format_, [&]<Format F>() { setBT<F>(v); });
}
void Pixel::setA(double v) {
    onFormat(format_, [&]<Format F>() { setAT<F>(v); });
}
void Pixel::setIndex(double v) {
    onFormat(format_, [&]<Format F>() { rawSetT<F>(0, v, true); });
}

void Pixel::setRgb(double r, double g, double b) {
    onFormat(format_, [&]<Format F>() { setRgbT<F>(r, g, b); });
}

void Pixel::setRgba(double r, double g, double b, double a) {
    onFormat(format_, [&]<Format F>() { setRgbaT<F>(r, g, b, a); });
}

double Pixel::luminance() const {
    if (undefined_) return 0;
    return onFormat(format_, [&]<Format F>() { return luminanceT<F>(); });
}

void Pixel::set(const Color& color) {
    // A palette pixel takes over the colour's index; its channel values are not matched against
    // the palette.
    if (palette_ != nullptr) {
        setIndex(color.index());
        return;
    }
    setR(color.r());
    setG(color.g());
    setB(color.b());
    setA(color.a());
}

void Pixel::set(const Pixel& other) {
    if (palette_ != nullptr) {
        setIndex(other.index());
        return;
    }
    // Read everything first: `other` may be this very pixel or share its storage.
    const double r = other.r(), g = other.g(), b = other.b(), a = other.a();
    setR(r);
    setG(g);
    setB(b);
    setA(a);
}

Color Pixel::toColor() const {
    // Carries over at most 4 channels, so a pixel of 6 gives a colour of 4. With a palette, the
    // colour gets the palette's format and channel count instead of those of the index.
    const int n = length() < 4 ? length() : 4;
    Color c(palette_ != nullptr ? palette_->format() : format_, n);
    for (int i = 0; i < n; ++i) c.set(i, get(i));
    return c;
}

Color Pixel::convert(Format format) const {
    return convertColor(*this, format);
}

size_t Pixel::hashCode() const {
    return channelValuesHash(*this);
}

bool Pixel::operator==(const Pixel& other) const {
    // Undefined pixels equal each other and nothing else. Comparing values alone could match one
    // with a real pixel of zeros, since its reads give 0.
    if (undefined_ || other.undefined_) return undefined_ && other.undefined_;
    return sameChannelValues(*this, other);
}

bool Pixel::operator==(const Color& other) const {
    return !undefined_ && sameChannelValues(*this, other);
}

bool Pixel::equalsList(std::span<const double> values) const {
    if (undefined_ || static_cast<int>(values.size()) != length()) return false;
    const int n = length() < 4 ? length() : 4;
    for (int i = 0; i < n; ++i) {
        if (get(i) != values[i]) return false;
    }
    return true;
}

PixelRangeIterator::PixelRangeIterator(Pixel pixel, int64_t x, int64_t y, int64_t width,
                                       int64_t height)
    : pixel_(pixel), left_(x), right_(x + width - 1), bottom_(y + height - 1) {
    empty_ = width <= 0 || height <= 0;
    // Starts one column left of the rectangle so that the first moveNext lands on its first pixel.
    pixel_.setPosition(x - 1, y);
}

bool PixelRangeIterator::moveNext() {
    if (empty_) return false;
    // Steps within a row use the cursor's own moveNext and pass on its answer; only a change of
    // row sets the position afresh. With columns 2 to 4, the call after x = 4 goes to x = 2 of the
    // next row.
    if (pixel_.x() + 1 <= right_) return pixel_.moveNext();
    pixel_.setPosition(left_, pixel_.y() + 1);
    // Once past the bottom it stays there.
    if (pixel_.y() > bottom_) empty_ = true;
    return !empty_;
}

}  // namespace codec
