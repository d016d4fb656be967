/*
 * Builds, copies, samples and converts images, each owning its pixel storage and its further
 * frames. The constructor and fromResized get their storage from makeStorage, while from() clones
 * it; copy construction and assignment both go through from(). addFrame gives each appended frame
 * its index. convert tries convertBytes on each frame first and falls back to convertPixels. An
 * image may have no storage: most accessors then give neutral values, while ranges and iterators
 * throw.
 */
#include "image/image.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "color/channel_store.h"
#include "exif/exif_data.h"
#include "image/convert_bytes.h"
#include "image/convert_color.h"

namespace codec {

std::string toString(FrameType t) {
    return t == FrameType::page ? "FrameType.page" : "FrameType.sequence";
}

namespace {

// Relies on the order of Format: the formats that can hold palette indices must come no later than
// uint16.
constexpr bool formatSupportsPalette(Format f) {
    return formatIndex(f) <= formatIndex(Format::uint16);
}

// A palette given with a format that cannot index one is dropped, and the storage gets numChannels
// plain channels. When the palette is used, numChannels plays no part.
std::unique_ptr<ImageData> makeStorage(Format format, int width, int height, int numChannels,
                                       std::shared_ptr<Palette> palette, bool uninitialised) {
    if (palette && formatSupportsPalette(format)) {
        if (uninitialised) {
            return std::make_unique<ImageData>(format, width, height, std::move(palette),
                                               ImageData::Uninitialised{});
        }
        return std::make_unique<ImageData>(format, width, height, std::move(palette));
    }
    if (uninitialised) {
        return std::make_unique<ImageData>(format, width, height, numChannels,
                                           ImageData::Uninitialised{});
    }
    return std::make_unique<ImageData>(format, width, height, numChannels);
}

}  // namespace

Image::Image() = default;
Image::~Image() = default;
Image::Image(Image&& other) noexcept = default;
Image& Image::operator=(Image&& other) noexcept = default;

Image::Image(int width, int height, const ImageOptions& options)
    : iccp_(options.iccp),
      backgroundColor_(options.backgroundColor),
      loopCount_(options.loopCount),
      frameType_(options.frameType),
      frameDuration_(options.frameDuration) {
    if (width < 0 || height < 0) {
        throw std::invalid_argument("Invalid image dimensions " + std::to_string(width) + "x" +
                                    std::to_string(height));
    }
    if (options.exif) exif_ = std::make_unique<ExifData>(*options.exif);
    // A palette passed in takes precedence over withPalette, which makes a new one only when none
    // was given.
    std::shared_ptr<Palette> palette = options.palette;
    if (!palette && options.withPalette && formatSupportsPalette(options.format) &&
        !isSubByteFormat(options.paletteFormat)) {
        palette = std::make_shared<Palette>(options.paletteFormat,
                                            options.format == Format::uint16 ? 65536 : 256,
                                            options.numChannels);
    }
    data_ = makeStorage(options.format, width, height, options.numChannels, std::move(palette),
                        options.uninitialised);
}

// EXIF data and ICC profile are duplicated, not shared, because both can be changed in place:
// decompressed(), for one, rewrites the profile it is called on. Pixels and frames are left to the
// caller.
void Image::copyMetadataFrom(const Image& other) {
    exif_ = other.exif_ ? std::make_unique<ExifData>(*other.exif_) : nullptr;
    iccp_ = other.iccp_ ? std::make_shared<IccProfile>(*other.iccp_) : nullptr;
    backgroundColor_ = other.backgroundColor_;
    frameType_ = other.frameType_;
    loopCount_ = other.loopCount_;
    frameDuration_ = other.frameDuration_;
    frameIndex_ = other.frameIndex_;
    extraChannels_ = other.extraChannels_;  // the map is new; the storages are shared
    textData_ = other.textData_;
}

Image Image::from(const Image& other, bool noAnimation, bool noPixels) {
    Image copy;
    if (other.data_) copy.data_ = other.data_->clone(noPixels);
    copy.copyMetadataFrom(other);
    if (!noAnimation) {
        // addFrame renumbers the copied frames by position, whatever index they carried.
        for (const auto& frame : other.frames_) copy.addFrame(from(*frame));
    }
    return copy;
}

Image::Image(const Image& other) : Image(from(other)) {}

Image& Image::operator=(const Image& other) {
    // The copy is complete before this image gives up its old contents. That keeps `other`
    // readable when it is one of this image's own frames, and leaves this image unchanged if
    // copying throws.
    if (this != &other) *this = from(other);
    return *this;
}

Image Image::fromResized(const Image& other, int width, int height) {
    Image copy;
    copy.copyMetadataFrom(other);
    if (other.data_) {
        // The palette is shared with `other`, so a change to its entries shows in both images.
        copy.data_ = makeStorage(other.format(), width, height, other.numChannels(),
                                 other.data_->sharedPalette(), false);
    } else {
        copy.data_ = makeStorage(other.format(), width, height, 0, nullptr, false);
    }
    return copy;
}

int Image::numChannels() const {
    if (!data_) return 0;
    return data_->hasPalette() ? data_->palette()->numChannels() : data_->numChannels();
}

bool Image::supportsPalette() const {
    return formatSupportsPalette(format());
}

bool Image::hasAlpha() const {
    const int n = numChannels();
    return n == 2 || n == 4;
}

std::span<uint8_t> Image::toUint8List() {
    return data_ ? data_->toUint8List() : std::span<uint8_t>();
}

std::span<const uint8_t> Image::toUint8List() const {
    return data_ ? data_->toUint8List() : std::span<const uint8_t>();
}

std::string Image::toString() const {
    // substr(7) cuts the "Format." prefix. The codec:: qualifier is needed because the member
    // toString hides the free functions.
    return "Image(" + std::to_string(width()) + ", " + std::to_string(height()) + ", " +
           codec::toString(format()).substr(7) + ", " + std::to_string(numChannels()) + ")";
}

Pixel Image::getPixel(int64_t x, int64_t y) {
    return data_ ? data_->getPixel(x, y) : Pixel();
}

Pixel& Image::getPixel(int64_t x, int64_t y, Pixel& reuse) {
    if (!data_) {
        reuse = Pixel();
        return reuse;
    }
    return data_->getPixel(x, y, reuse);
}

Pixel Image::getPixel(int64_t x, int64_t y) const {
    // A const unique_ptr still gives a mutable ImageData, so as_const is what selects the reading
    // overload.
    return data_ ? std::as_const(*data_).getPixel(x, y) : Pixel();
}

Pixel Image::getPixelSafe(int64_t x, int64_t y) const {
    return isBoundsSafe(x, y) ? getPixel(x, y) : Pixel();
}

void Image::setPixel(int64_t x, int64_t y, const Color& color) {
    if (data_) data_->setPixelRgba(x, y, color.r(), color.g(), color.b(), color.a());
}

void Image::setPixel(int64_t x, int64_t y, const Pixel& color) {
    if (!data_) return;
    if (color.palette() != nullptr && data_->hasPalette()) {
        // The index travels in the red argument. It is copied without comparing palettes, so the
        // colour stays the same only if both palettes agree at that index.
        data_->setPixelRgb(x, y, color.index(), 0, 0);
    } else {
        data_->setPixelRgba(x, y, color.r(), color.g(), color.b(), color.a());
    }
}

Color Image::getColor(double r, double g, double b, double a) const {
    return data_ ? data_->getColor(r, g, b, a) : ColorUint8(0);
}

namespace {

// Returns mutable storage even from a const image, which is why the const callers wrap the result
// in as_const.
ImageData& requireData(const std::unique_ptr<ImageData>& data) {
    if (!data) throw std::logic_error("the image has no pixel data");
    return *data;
}

}  // namespace

PixelRangeIterator Image::getRange(int64_t x, int64_t y, int64_t width, int64_t height) {
    return requireData(data_).getRange(x, y, width, height);
}

Pixel Image::iterator() {
    return requireData(data_).iterator();
}

Pixel Image::iterator() const {
    return std::as_const(requireData(data_)).iterator();
}

PixelIterator Image::begin() {
    return requireData(data_).begin();
}

PixelIterator Image::begin() const {
    return std::as_const(requireData(data_)).begin();
}

void Image::clear(const std::optional<Color>& color) {
    if (data_) data_->clear(color);
}

namespace {

struct Rgba {
    double v[4];
};

Rgba channelsOf(const Pixel& p) {
    return {{p.r(), p.g(), p.b(), p.a()}};
}

// The column (row) of a sample position: the integer part, one less for negative positions.
int64_t sampleBase(double f) {
    // For example, -0.25 truncates to 0 and gives -1, leaving a fraction of 0.75. A whole negative
    // position such as -2.0 gives -3 with a fraction of 1, which still puts the full weight on -2.
    const int64_t i = truncToInt(f);
    return f < 0 ? i - 1 : i;
}

// Gives b at t = 0 and c at t = 1; a and d only shape the curve between them. The result can leave
// the range of its inputs: 0, 100, 100, 0 at t = 0.5 gives 112.5.
double catmullRom(double t, double a, double b, double c, double d) {
    return b + 0.5 * (t * (c - a) + t * t * (2 * a - 5 * b + 4 * c - d) +
                      t * t * t * (3 * b - a - 3 * c + d));
}

}  // namespace

Color Image::getPixelLinear(double fx, double fy) const {
    const int64_t x = sampleBase(fx);
    const int64_t y = sampleBase(fy);
    const double dx = fx - static_cast<double>(x);
    const double dy = fy - static_cast<double>(y);
    // Neighbours past the right or bottom edge take the value of a, so the last column and row do
    // not fade. Positions left of or above the image have no such substitute and read 0: at fx =
    // -0.25 the first column counts for 0.75.
    const bool right = x + 1 < width();
    const bool down = y + 1 < height();
    const Rgba a = channelsOf(getPixelSafe(x, y));
    const Rgba b = right ? channelsOf(getPixelSafe(x + 1, y)) : a;
    const Rgba c = down ? channelsOf(getPixelSafe(x, y + 1)) : a;
    const Rgba d = right && down ? channelsOf(getPixelSafe(x + 1, y + 1)) : a;
    double out[4];
    for (int i = 0; i < 4; ++i) {
        const double A = a.v[i], B = b.v[i], C = c.v[i], D = d.v[i];
        // Equals weighting A by (1-dx)(1-dy), B by dx(1-dy), C by (1-dx)dy and D by dx*dy. With A
        // = 0, B = C = 100, D = 200, dx = 0.25 and dy = 0.5 it gives 75.
        out[i] = A + dx * ((B - A) + dy * (A + D - C - B)) + dy * (C - A);
    }
    return getColor(out[0], out[1], out[2], out[3]);
}

// Samples the 4 x 4 pixels from (x-1, y-1) to (x+2, y+2): each row is reduced to one value at dx,
// then the four row values are reduced at dy.
Color Image::getPixelCubic(double fx, double fy) const {
    const int64_t x = sampleBase(fx);
    const int64_t y = sampleBase(fy);
    const double dx = fx - static_cast<double>(x);
    const double dy = fy - static_cast<double>(y);
    const int64_t w = width();
    const int64_t h = height();
    const Rgba centre = channelsOf(getPixelSafe(x, y));
    // Neighbours outside the image are replaced by the centre.
    auto at = [&](int64_t cx, int64_t cy) {
        // The upper limits are tested only for neighbours beyond the centre. When the centre
        // itself lies past the right or bottom edge, it and the neighbours that pass this test
        // outside the image read 0 through getPixelSafe.
        const bool outside = cx < 0 || cy < 0 || (cx > x && cx >= w) || (cy > y && cy >= h);
        if ((cx == x && cy == y) || outside) return centre;
        return channelsOf(getPixelSafe(cx, cy));
    };
    Rgba rows[4];
    for (int j = 0; j < 4; ++j) {
        const int64_t cy = y - 1 + j;
        const Rgba p0 = at(x - 1, cy), p1 = at(x, cy), p2 = at(x + 1, cy), p3 = at(x + 2, cy);
        for (int i = 0; i < 4; ++i) {
            rows[j].v[i] = catmullRom(dx, p0.v[i], p1.v[i], p2.v[i], p3.v[i]);
        }
    }
    double out[4];
    for (int i = 0; i < 4; ++i) {
        out[i] = catmullRom(dy, rows[0].v[i], rows[1].v[i], rows[2].v[i], rows[3].v[i]);
    }
    return getColor(out[0], out[1], out[2], out[3]);
}

Image& Image::frame(int i) {
    if (i == 0) return *this;
    if (i < 0 || i >= numFrames()) throw std::out_of_range("frame index outside the frames");
    // Frame 0 is not in the list, so frame i is stored at i - 1.
    return *frames_[static_cast<size_t>(i - 1)];
}

const Image& Image::frame(int i) const {
    return const_cast<Image*>(this)->frame(i);
}

Image& Image::addFrame() {
    // The copy is a temporary without further frames, so the moving overload takes it and no
    // pixels are copied.
    return addFrame(from(*this, true, true));
}

Image& Image::addFrame(Image&& image) {
    Image& last = frame(numFrames() - 1);
    // Compared by address. With no further frames the last frame is this image, so handing an
    // image to itself appends nothing and keeps index 0.
    if (&image == &last) {
        last.frameIndex_ = numFrames() - 1;
        return last;
    }
    // The count before the append is the new frame's position: 1 for the first one added.
    image.frameIndex_ = numFrames();
    frames_.push_back(std::make_unique<Image>(std::move(image)));
    // Frames sit behind unique_ptr, so references returned earlier stay valid when the list grows.
    return *frames_.back();
}

Image& Image::addFrame(const Image& image) {
    Image& last = frame(numFrames() - 1);
    // The move is only a cast here: the other overload recognises the same address and returns
    // before moving anything.
    if (&image == &last) return addFrame(std::move(last));
    return addFrame(from(image));
}

namespace {

// Source and target walk side by side, one convertColor per pixel; a palette source reads
// through its palette. Storage of one format runs on the typed cursors of that format.
void convertPixels(ImageData& src, ImageData& dst, double alpha) {
    // The format is dispatched once for the whole image instead of per value. dst must have no
    // palette and the same size as src.
    if (src.format() == dst.format() && !src.hasPalette()) {
        dispatchFormat(src.format(), [&](auto tag) {
            constexpr Format F = decltype(tag)::value;
            PixelOf<F> in(src), out(dst);
            // `out` advances before each pixel and `in` after it, so `in` has to be placed on the
            // first pixel beforehand to keep the two in step.
            in.setPosition(0, 0);
            while (out.moveNext()) {
                convertColor(in, out, alpha);
                in.moveNext();
            }
        });
        return;
    }
    Pixel in = src.getPixel(0, 0);
    for (Pixel& out : dst) {
        convertColor(in, out, alpha);
        in.moveNext();
    }
}

}  // namespace

Image Image::convert(int numChannels) const {
    // Format and alpha are taken from this image and used for all frames, even those stored in
    // another format. A fourth channel that the source lacks gets the format's maximum, 255 for
    // uint8.
    const Format target = hasPalette() ? palette()->format() : format();
    const double alpha = static_cast<double>(formatMaxValue(target));
    // Only this image is examined: if it already fits, all frames are copied as they are.
    if (numChannels == this->numChannels() && !hasPalette()) return from(*this);
    Image result;
    for (int i = 0; i < numFrames(); ++i) {
        const Image& src = frame(i);
        Image dst(src.width(), src.height(), {.format = target, .numChannels = numChannels});
        // Extra channels are not carried over, and the frame index is left to addFrame.
        dst.exif_ = src.exif_ ? std::make_unique<ExifData>(*src.exif_) : nullptr;
        dst.iccp_ = src.iccp_ ? std::make_shared<IccProfile>(*src.iccp_) : nullptr;
        dst.backgroundColor_ = src.backgroundColor_;
        dst.frameType_ = src.frameType_;
        dst.loopCount_ = src.loopCount_;
        dst.frameDuration_ = src.frameDuration_;
        dst.textData_ = src.textData_;
        // A false return means nothing was written, so convertPixels can fill the whole frame.
        if (src.data_ && !convertBytes(*src.data_, *dst.data_, alpha)) {
            convertPixels(*src.data_, *dst.data_, alpha);
        }
        if (i == 0) {
            result = std::move(dst);
        } else {
            result.addFrame(std::move(dst));
        }
    }
    return result;
}

ExifData& Image::exif() {
    if (!exif_) exif_ = std::make_unique<ExifData>();
    return *exif_;
}

const ExifData& Image::exif() const {
    // Reading through a const image therefore creates the data too, and hasExif() is true from
    // then on. Callers that must not add EXIF data ask hasExif() first.
    if (!exif_) exif_ = std::make_unique<ExifData>();
    return *exif_;
}

void Image::setExif(const ExifData& exif) {
    exif_ = std::make_unique<ExifData>(exif);
}

void Image::setExif(ExifData&& exif) {
    exif_ = std::make_unique<ExifData>(std::move(exif));
}

void Image::addTextData(const TextData& entries) {
    // Even an empty list of entries makes textData() non-null.
    if (!textData_) textData_.emplace();
    for (const auto& [key, value] : entries) {
        bool found = false;
        // Entries added earlier in this call are searched as well, so of a key repeated in
        // `entries` the last value wins.
        for (auto& entry : *textData_) {
            if (entry.first == key) {
                entry.second = value;
                found = true;
                break;
            }
        }
        if (!found) textData_->emplace_back(key, value);
    }
}

// The storage is shared with the caller and replaces one of the same name; its size is not
// compared with the image's.
void Image::setExtraChannel(const std::string& name, std::shared_ptr<ImageData> data) {
    if (!extraChannels_) extraChannels_.emplace();
    (*extraChannels_)[name] = std::move(data);
}

}  // namespace codec
