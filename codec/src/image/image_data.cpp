/*
 * Holds an image's raw storage: sizes it from format, width, height and channel count, and builds
 * pixel writes, cursors, filling and copying on top. The constructors store the dimensions first
 * and then call allocate, which derives the row stride, the element count and the byte buffer from
 * them. Single-pixel writes go through a Pixel cursor, which turns (x, y) into an index and
 * applies the channel rules. The palette is held by shared pointer, but copying an image clones
 * it.
 */
#include "image/image_data.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <limits>

#include "color/channel_store.h"
#include "image/convert_color.h"
#include "image/pixel.h"
#include "util/color_util.h"
#include "util/saturating_math.h"

namespace codec {

namespace {

// A wrapped product would give a buffer smaller than the indices computed from the same
// dimensions, so overflow throws before anything is allocated.
size_t checkedMul(size_t a, size_t b) {
    size_t r;
    if (__builtin_mul_overflow(a, b, &r)) throw std::length_error("image data too large");
    return r;
}

template <typename Bytes>
void resize(Bytes& bytes, size_t size, bool zero) {
    // assign writes a zero to every byte, while plain resize leaves the content of new bytes to
    // the vector's allocator, so only the first branch promises zeros.
    if (zero) {
        bytes.assign(size, 0);
    } else {
        bytes.resize(size);
    }
}

}  // namespace

// Multiplies with saturation, so huge dimensions give the largest 64-bit value instead of a
// wrapped small one that would pass a limit. For uint1, width 10, 3 channels and height 5, a row
// is 30 bits, rounded up to 4 bytes, and the result is 20.
int64_t imageStorageBytes(Format format, int64_t width, int64_t height, int64_t numChannels) {
    if (width <= 0 || height <= 0 || numChannels <= 0) return 0;
    if (isSubByteFormat(format)) {
        const int64_t bits = saturatedProduct(width, numChannels, formatSize(format));
        // A saturated count is returned as it is, because adding 7 to it would overflow.
        if (bits == std::numeric_limits<int64_t>::max()) return bits;
        return saturatedProduct((bits + 7) / 8, height);
    }
    return saturatedProduct(saturatedProduct(width, height, numChannels),
                            formatElementBytes(format));
}

ImageData::ImageData(Format format, int width, int height, int numChannels)
    : format_(format), width_(width), height_(height), numChannels_(numChannels) {
    // Must come before allocate, which casts the dimensions to size_t, where a negative one would
    // turn into an enormous count. Zero is accepted.
    if (width < 0 || height < 0 || numChannels < 0) {
        throw std::invalid_argument("negative image data size");
    }
    allocate();
}

ImageData::ImageData(Format format, int width, int height, int numChannels, Uninitialised)
    : format_(format), width_(width), height_(height), numChannels_(numChannels) {
    if (width < 0 || height < 0 || numChannels < 0) {
        throw std::invalid_argument("negative image data size");
    }
    allocate(false);
}

ImageData::ImageData(Format format, int width, int height, std::shared_ptr<Palette> palette)
    : ImageData(format, width, height, std::move(palette), true) {}

ImageData::ImageData(Format format, int width, int height, std::shared_ptr<Palette> palette,
                     Uninitialised)
    : ImageData(format, width, height, std::move(palette), false) {}

// The public palette constructors both end here. The channel count is 1 whatever the palette's
// own, since a pixel stores just an entry number.
ImageData::ImageData(Format format, int width, int height, std::shared_ptr<Palette> palette,
                     bool zero)
    : format_(format),
      width_(width),
      height_(height),
      numChannels_(1),
      palette_(std::move(palette)) {
    if (width < 0 || height < 0) throw std::invalid_argument("negative image data size");
    // Compares positions in the format order, so the test depends on the index formats coming no
    // later than uint16 there.
    if (formatIndex(format) > formatIndex(Format::uint16)) {
        throw std::invalid_argument("palette storage is uint1 to uint16");
    }
    allocate(zero);
}

// A Pixel caches the buffer's address when it is bound, so cursors and row pointers taken before
// this call must be made anew afterwards.
void ImageData::adopt(Bytes&& bytes) {
    if (bytes.size() < bytes_.size())
        throw std::invalid_argument("buffer smaller than the storage");
    // Cuts the buffer to exactly the old size, because length() must keep matching the dimensions
    // and sub-byte cursors take their range check from it. A 105-byte buffer for 100 bytes of
    // storage keeps its first 100.
    bytes.resize(bytes_.size());
    bytes_ = std::move(bytes);
}

// Needs the format and the dimensions already set and not negative; sets the stride, the element
// count and the buffer together so that they agree.
void ImageData::allocate(bool zero) {
    const size_t w = static_cast<size_t>(width_);
    const size_t h = static_cast<size_t>(height_);
    const size_t c = static_cast<size_t>(numChannels_);
    if (isSubByteFormat(format_)) {
        const size_t bits = checkedMul(checkedMul(w, c), static_cast<size_t>(formatSize(format_)));
        // Rounds up so that the next row starts on a byte: 5 pixels of 3 uint1 channels are 15
        // bits, so 2 bytes.
        rowStride_ = (bits + 7) / 8;
        const size_t total = checkedMul(h, rowStride_);
        // For sub-byte formats this counts bytes, not channels.
        elementCount_ = total < 1 ? 1 : total;
        resize(bytes_, elementCount_, zero);
    } else {
        const size_t eb = static_cast<size_t>(formatElementBytes(format_));
        // For 4 x 2 pixels of 3 uint16 channels this gives 24 elements, a stride of 24 bytes and a
        // buffer of 48 bytes.
        elementCount_ = checkedMul(checkedMul(w, h), c);
        rowStride_ = checkedMul(checkedMul(w, c), eb);
        resize(bytes_, checkedMul(elementCount_, eb), zero);
    }
}

ImageData::ImageData(const ImageData& other)
    : format_(other.format_),
      width_(other.width_),
      height_(other.height_),
      numChannels_(other.numChannels_),
      rowStride_(other.rowStride_),
      elementCount_(other.elementCount_),
      palette_(other.palette_ ? other.palette_->clone() : nullptr),
      bytes_(other.bytes_) {}

ImageData& ImageData::operator=(const ImageData& other) {
    // Copies into a temporary and then moves it in, so an exception during the copy leaves this
    // image as it was.
    if (this != &other) *this = ImageData(other);
    return *this;
}

std::unique_ptr<ImageData> ImageData::clone(bool noPixels) const {
    if (!noPixels) return std::make_unique<ImageData>(*this);
    // Goes through the constructors, which zero the storage, so no pixels are copied only to be
    // discarded. The palette form needs no channel count, as it always sets 1.
    auto copy = palette_ ? std::make_unique<ImageData>(format_, width_, height_, palette_->clone())
                         : std::make_unique<ImageData>(format_, width_, height_, numChannels_);
    return copy;
}

double ImageData::maxChannelValue() const {
    // The range is that of the palette's format, not of the stored entry numbers: uint4 indices
    // into a uint8 palette report the uint8 maximum.
    if (palette_) return palette_->maxChannelValue();
    return static_cast<double>(formatMaxValue(format_));
}

void ImageData::setPixelR(int64_t x, int64_t y, double value) {
    if (numChannels_ <= 0 && isSubByteFormat(format_)) return;
    Pixel p(*this);
    p.setPosition(x, y);
    // Without channels the element count is 0, so this check throws for every position; sub-byte
    // storage has already returned and ignores the write.
    if (numChannels_ <= 0) p.checkElement(p.elementIndex());
    // Passes false for the uint8 clamp where Pixel::setR passes true, so the two can store a value
    // outside 0 to 255 differently.
    p.rawSet(0, value, false);
}

void ImageData::setPixelRgb(int64_t x, int64_t y, double r, double g, double b) {
    if (numChannels_ <= 0 && isSubByteFormat(format_)) return;
    Pixel p(*this);
    p.setPosition(x, y);
    if (numChannels_ <= 0) p.checkElement(p.elementIndex());
    p.setRgb(r, g, b);
}

void ImageData::setPixelRgba(int64_t x, int64_t y, double r, double g, double b, double a) {
    if (numChannels_ <= 0 && isSubByteFormat(format_)) return;
    Pixel p(*this);
    p.setPosition(x, y);
    if (numChannels_ <= 0) p.checkElement(p.elementIndex());
    p.setRgba(r, g, b, a);
}

Pixel ImageData::getPixel(int64_t x, int64_t y) {
    Pixel p(*this);
    p.setPosition(x, y);
    return p;
}

Pixel& ImageData::getPixel(int64_t x, int64_t y, Pixel& reuse) {
    // An undefined cursor is bound again even if it already points here, because its reads give 0
    // until bind clears the flag.
    if (reuse.data_ != this || reuse.undefined_) reuse.bind(*this);
    reuse.setPosition(x, y);
    return reuse;
}

Pixel ImageData::iterator() {
    return Pixel(*this);
}

Pixel ImageData::getPixel(int64_t x, int64_t y) const {
    // Pixel binds to a mutable image, hence the cast. Writing through the result to an object
    // defined const would be undefined behaviour.
    return const_cast<ImageData*>(this)->getPixel(x, y);
}

Pixel ImageData::iterator() const {
    return Pixel(const_cast<ImageData&>(*this));
}

PixelRangeIterator ImageData::getRange(int64_t x, int64_t y, int64_t width, int64_t height) {
    return PixelRangeIterator(Pixel(*this), x, y, width, height);
}

Color ImageData::getColor(double r, double g, double b, double a) const {
    // Each value is brought into range before the colour is made: 300.7 becomes 255 and -4 becomes
    // 0.
    if (format_ == Format::uint8) {
        return ColorRgba8(
            static_cast<double>(truncClamp(r, 0, 255)), static_cast<double>(truncClamp(g, 0, 255)),
            static_cast<double>(truncClamp(b, 0, 255)), static_cast<double>(truncClamp(a, 0, 255)));
    }
    return Color::rgba(format_, r, g, b, a);
}

namespace {

// Repeats the first `unit` bytes of `bytes` over the whole span by doubling copies.
void replicate(std::span<uint8_t> bytes, size_t unit) {
    // A unit of 0 would never advance `filled`, and the loop would not end.
    if (unit == 0) return;
    size_t filled = unit;
    while (filled < bytes.size()) {
        // The last copy is cut to what is left: a unit of 3 in 20 bytes takes copies of 3, 6 and
        // 8. As n never exceeds `filled`, source and target do not overlap, which memcpy requires.
        const size_t n = std::min(filled, bytes.size() - filled);
        std::memcpy(bytes.data() + filled, bytes.data(), n);
        filled += n;
    }
}

}  // namespace

void ImageData::clear(const std::optional<Color>& color) {
    if (!color) {
        // This path zeroes the raw bytes, so channels beyond the fourth are cleared too.
        std::fill(bytes_.begin(), bytes_.end(), 0);
        return;
    }
    // With no pixel stored, the paths below would address an element or a row that does not exist.
    if (numChannels_ <= 0 || width_ == 0 || height_ == 0) return;
    const Color c = convertColor(*color, format_);
    double r = c.r(), g = c.g(), b = c.b(), a = c.a();
    if (format_ == Format::uint8) {
        r = static_cast<double>(truncClamp(r, 0, 255));
        g = static_cast<double>(truncClamp(g, 0, 255));
        b = static_cast<double>(truncClamp(b, 0, 255));
        a = static_cast<double>(truncClamp(a, 0, 255));
    }
    if (numChannels_ > 4) {
        // Channels beyond the fourth keep their values: write r, g, b per pixel.
        dispatchFormat(format_, [&](auto tag) {
            PixelOf<decltype(tag)::value> p(*this);
            while (p.moveNext()) {
                p.setR(r);
                p.setG(g);
                p.setB(b);
            }
        });
        return;
    }
    // A pixel here need not end on a byte, so its bytes cannot be repeated as a pattern: with 3
    // uint1 channels the second pixel starts at bit 3. Whole rows can be copied, since each starts
    // on a byte.
    if (isSubByteFormat(format_)) {
        // Fill the first row pixel by pixel, then copy it down.
        dispatchFormat(format_, [&](auto tag) {
            PixelOf<decltype(tag)::value> p(*this);
            for (int x = 0; x < width_; ++x) {
                p.setPosition(x, 0);
                p.setRgba(r, g, b, a);
            }
        });
        for (int y = 1; y < height_; ++y) std::memcpy(row(y), row(0), rowStride_);
        return;
    }
    // One pixel's elements, then the pattern repeated over the whole storage.
    Pixel p(*this);
    p.setPosition(0, 0);
    p.setRgba(r, g, b, a);
    // At most 4 channels remain at this point, so setRgba has written the whole unit: 3 uint16
    // channels make a 6-byte pattern.
    replicate(bytes_, static_cast<size_t>(numChannels_) * formatElementBytes(format_));
}

std::string ImageData::toString() const {
    std::string name = codec::toString(format_).substr(7);  // after "Format."
    // Raises the first letter by character arithmetic, uint8 to Uint8, which presumes that the
    // name starts with a lower-case letter.
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return "ImageData" + name + "(" + std::to_string(width_) + ", " + std::to_string(height_) +
           ", " + std::to_string(numChannels_) + ")";
}

ImageData& nullImageData() {
    // Built on first use, so a default Pixel made during static initialisation elsewhere still
    // finds it. It has no elements, so every element check against it fails.
    static ImageData data(Format::uint8, 0, 0, 0);
    return data;
}

}  // namespace codec
