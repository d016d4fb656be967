#include "image/pixel.h"

#include <stdexcept>

#include "color/channel_store.h"
#include "util/color_util.h"

namespace codec {

Pixel::Pixel() : data_(&nullImageData()) {
    bind(*data_);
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
    fieldBits_ = isSubByteFormat(format_) ? formatSize(format_) : 0;
    size_ = static_cast<int64_t>(fieldBits_ ? data.length() : data.elementCount());
    undefined_ = false;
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

}  // namespace

void Pixel::setPosition(int64_t x, int64_t y) {
    x_ = x;
    y_ = y;
    if (fieldBits_ == 0) {
        index_ = mulWrap(numChannels_, addWrap(x, mulWrap(y, width_)));
    } else {
        // Arithmetic shift and AND 7: column -1 lies just before column 0.
        const int64_t q = mulWrap(x, numChannels_ * fieldBits_);
        index_ = addWrap(mulWrap(y, rowStride_), q >> 3);
        bitIndex_ = static_cast<int>(q & 7);
    }
}

bool Pixel::moveNext() {
    if (fieldBits_ == 0) {
        ++x_;
        if (x_ >= width_) {
            x_ = 0;
            ++y_;
            if (y_ >= height_) return false;
        }
        index_ += numChannels_;
        return index_ >= 0 && index_ < size_;
    }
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
    const int64_t offset = bitIndex_ + static_cast<int64_t>(numChannels_) * fieldBits_;
    index_ += offset >> 3;
    bitIndex_ = static_cast<int>(offset & 7);
    return index_ < size_;
}

int Pixel::length() const {
    return palette_ != nullptr ? palette_->numChannels() : numChannels_;
}

double Pixel::maxChannelValue() const {
    if (palette_ != nullptr) return palette_->maxChannelValue();
    return static_cast<double>(formatMaxValue(format_));
}

void Pixel::checkElement(int64_t e) const {
    if (e < 0 || e >= size_) throw std::out_of_range("pixel channel outside the image data");
}

double Pixel::rawGet(int c) const {
    if (c >= numChannels_) return 0;
    if (fieldBits_ != 0) {
        // Channel c starts c fields after the pixel's first bit; fields never straddle bytes.
        const int64_t offset = bitIndex_ + static_cast<int64_t>(c) * fieldBits_;
        const int64_t p = index_ + (offset >> 3);
        if (p < 0 || p >= size_) {
            if (format_ == Format::uint1) return 0;
            checkElement(p);
        }
        const int shift = 8 - fieldBits_ - static_cast<int>(offset & 7);
        return (bytes_[p] >> shift) & ((1 << fieldBits_) - 1);
    }
    const int64_t e = index_ + c;
    checkElement(e);
    return dispatchFormat(format_, [&](auto tag) -> double {
        constexpr Format F = decltype(tag)::value;
        if constexpr (isSubByteFormat(F)) {
            return 0;
        } else {
            return elementValue<F>(loadElement<FormatElement<F>>(bytes_, e));
        }
    });
}

void Pixel::rawSet(int c, double v, bool clampUint8) {
    if (c >= numChannels_) return;
    if (fieldBits_ != 0) {
        const int m = (1 << fieldBits_) - 1;
        const int64_t offset = bitIndex_ + static_cast<int64_t>(c) * fieldBits_;
        const int64_t p = index_ + (offset >> 3);
        const int value = static_cast<int>(truncClamp(v, 0, m));
        checkElement(p);
        const int shift = 8 - fieldBits_ - static_cast<int>(offset & 7);
        bytes_[p] = static_cast<uint8_t>((bytes_[p] & ~(m << shift)) | (value << shift));
        return;
    }
    const int64_t e = index_ + c;
    if (format_ == Format::uint8 && clampUint8) {
        const auto value = static_cast<uint8_t>(truncClamp(v, 0, 255));
        checkElement(e);
        bytes_[e] = value;
        return;
    }
    dispatchFormat(format_, [&](auto tag) {
        constexpr Format F = decltype(tag)::value;
        if constexpr (!isSubByteFormat(F)) {
            const auto value = wrapElement<F>(v);
            checkElement(e);
            storeElement(bytes_, e, value);
        }
    });
}

double Pixel::get(int c) const {
    if (c < 0) throw std::out_of_range("negative channel index");
    if (undefined_) return 0;
    if (palette_ != nullptr) return palette_->get(static_cast<int64_t>(rawGet(0)), c);
    return rawGet(c);
}

void Pixel::set(int c, double v) {
    if (c < 0) throw std::out_of_range("negative channel index");
    rawSet(c, v, true);
}

double Pixel::r() const {
    if (undefined_) return 0;
    if (palette_ != nullptr) return palette_->getRed(static_cast<int64_t>(rawGet(0)));
    return rawGet(0);
}

double Pixel::g() const {
    if (undefined_) return 0;
    if (palette_ != nullptr) return palette_->getGreen(static_cast<int64_t>(rawGet(0)));
    return rawGet(numChannels_ <= 2 ? 0 : 1);
}

double Pixel::b() const {
    if (undefined_) return 0;
    if (palette_ != nullptr) return palette_->getBlue(static_cast<int64_t>(rawGet(0)));
    return rawGet(numChannels_ <= 2 ? 0 : 2);
}

double Pixel::a() const {
    if (undefined_) return 0;
    if (palette_ != nullptr) return palette_->getAlpha(static_cast<int64_t>(rawGet(0)));
    if (numChannels_ == 2) return rawGet(1);
    if (numChannels_ >= 4) return rawGet(3);
    return maxChannelValue();
}

double Pixel::index() const {
    return undefined_ ? 0 : rawGet(0);
}

void Pixel::setR(double v) {
    rawSet(0, v, true);
}
void Pixel::setG(double v) {
    if (numChannels_ == 2) rawSet(0, v, true);
    if (numChannels_ >= 3) rawSet(1, v, true);
}
void Pixel::setB(double v) {
    if (numChannels_ == 2) rawSet(0, v, true);
    if (numChannels_ >= 3) rawSet(2, v, true);
}
void Pixel::setA(double v) {
    if (numChannels_ == 2) rawSet(1, v, true);
    if (numChannels_ >= 4) rawSet(3, v, true);
}
void Pixel::setIndex(double v) {
    rawSet(0, v, true);
}

void Pixel::setRgb(double r, double g, double b) {
    if (numChannels_ <= 0) return;
    rawSet(0, r, false);
    if (numChannels_ >= 3) {
        rawSet(1, g, false);
        rawSet(2, b, false);
    }
}

void Pixel::setRgba(double r, double g, double b, double a) {
    if (numChannels_ <= 0) return;
    rawSet(0, r, false);
    if (numChannels_ == 2) {
        rawSet(1, a, false);
    } else if (numChannels_ >= 3) {
        rawSet(1, g, false);
        rawSet(2, b, false);
        if (numChannels_ >= 4) rawSet(3, a, false);
    }
}

double Pixel::luminance() const {
    return length() == 2 ? r() : getLuminance(r(), g(), b());
}

void Pixel::set(const Color& color) {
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
    pixel_.setPosition(x - 1, y);
}

bool PixelRangeIterator::moveNext() {
    if (empty_) return false;
    if (pixel_.x() + 1 <= right_) return pixel_.moveNext();
    pixel_.setPosition(left_, pixel_.y() + 1);
    // Once past the bottom it stays there.
    if (pixel_.y() > bottom_) empty_ = true;
    return !empty_;
}

}  // namespace codec
