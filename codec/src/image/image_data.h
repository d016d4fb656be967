#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "color/color.h"
#include "color/format.h"
#include "image/palette.h"
#include "util/uninitialised_allocator.h"

namespace codec {

class Pixel;
class PixelRangeIterator;
class PixelIterator;
struct PixelSentinel;

// The pixels of one frame: width x height pixels of numChannels channels in one channel
// format, in ONE contiguous zero-filled byte buffer that never changes size (or, made with
// uninitialised, a buffer whose bytes the maker writes before anyone reads them).
//
// Layout (a contract with the codecs' byte paths):
// - 8 bits and more: rows top to bottom, pixels left to right, the channels of a pixel next to
//   each other, no padding anywhere; channel k of (x, y) is element numChannels*(x + y*width)+k;
//   rowStride = width * numChannels * element bytes. Elements are in the machine's byte order
//   (float16 as its 16-bit pattern).
// - uint1, uint2, uint4: each row starts on a byte (row y at y * rowStride); within a row the
//   samples follow each other without gaps and fill each byte from its top bit down;
//   rowStride = ceil(width * numChannels * bits / 8); the buffer holds
//   max(1, height * rowStride) bytes.
// A palette image (uint1 .. uint16) stores one channel, the palette entry number.
//
// The set operations check every element against the buffer (std::out_of_range outside it;
// channels written before stay written) but not the coordinates: x at or beyond width lands
// in the next row. Integer storage keeps the low bits of each value's integer part; the
// sub-byte formats clamp to their range instead.
//
// ImageDataUint8, ImageDataFloat32, ... are thin typed constructors of this class; every
// algorithm dispatches on format() once per call.
// Bytes of the storage of a width × height image of numChannels channels in `format`, as
// ImageData lays it out, saturated at the largest 64-bit value: what a decoder checks against
// its limits before it makes the image.
int64_t imageStorageBytes(Format format, int64_t width, int64_t height, int64_t numChannels);

class ImageData {
  public:
    ImageData(Format format, int width, int height, int numChannels);
    // Storage left as the memory holds it rather than zero: only for a maker that writes every
    // byte itself (a decoder that fills every row, every pixel).
    struct Uninitialised {};
    ImageData(Format format, int width, int height, int numChannels, Uninitialised);
    // Palette storage (format uint1, uint2, uint4, uint8 or uint16): one index per pixel; the
    // palette is kept, not copied.
    ImageData(Format format, int width, int height, std::shared_ptr<Palette> palette);
    // Palette storage left as the memory holds it, for a maker that writes every index.
    ImageData(Format format, int width, int height, std::shared_ptr<Palette> palette,
              Uninitialised);
    virtual ~ImageData() = default;
    // Copies the pixels and the palette.
    ImageData(const ImageData& other);
    ImageData& operator=(const ImageData& other);
    ImageData(ImageData&&) noexcept = default;
    ImageData& operator=(ImageData&&) noexcept = default;

    // A copy of the same size, format and channels with a copy of the palette; with noPixels
    // the pixels are zero.
    std::unique_ptr<ImageData> clone(bool noPixels = false) const;

    using Bytes = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;
    // Takes `bytes` as the storage in place of its own, for a maker that built the pixels in a
    // larger buffer (PNG rows with their filter bytes, compacted where they lie): they must hold
    // at least length() bytes, in this storage's layout; those past it are dropped.
    void adopt(Bytes&& bytes);

    Format format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Channels stored per pixel (1 for palette storage).
    int numChannels() const { return numChannels_; }
    int bitsPerChannel() const { return formatSize(format_); }
    // The palette's maximum with a palette, else the format's (1.0 for floats).
    double maxChannelValue() const;
    bool hasPalette() const { return palette_ != nullptr; }
    Palette* palette() const { return palette_.get(); }
    const std::shared_ptr<Palette>& sharedPalette() const { return palette_; }

    // Byte access for the codecs' row paths.
    size_t rowStride() const { return rowStride_; }
    size_t length() const { return bytes_.size(); }        // bytes of storage
    size_t elementCount() const { return elementCount_; }  // channels stored (8 bits and more)
    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }
    uint8_t* row(int y) { return bytes_.data() + static_cast<size_t>(y) * rowStride_; }
    const uint8_t* row(int y) const { return bytes_.data() + static_cast<size_t>(y) * rowStride_; }
    std::span<uint8_t> toUint8List() { return bytes_; }
    std::span<const uint8_t> toUint8List() const { return bytes_; }
    std::span<uint8_t> buffer() { return bytes_; }
    std::span<const uint8_t> buffer() const { return bytes_; }

    // channel 0 <- value (the index of a palette pixel)
    void setPixelR(int64_t x, int64_t y, double value);
    // channel 0 <- r; with 3 or more channels also 1 <- g and 2 <- b
    void setPixelRgb(int64_t x, int64_t y, double r, double g, double b);
    // channel 0 <- r; 2 channels: 1 <- a; 3 or more: 1 <- g, 2 <- b; 4 or more: 3 <- a
    void setPixelRgba(int64_t x, int64_t y, double r, double g, double b, double a);

    // A cursor on (x, y); coordinates are not checked. The const forms give cursors for
    // reading: writing through them is not allowed.
    Pixel getPixel(int64_t x, int64_t y);
    Pixel getPixel(int64_t x, int64_t y) const;
    // Moves `reuse` to (x, y), first binding it to this storage when it belongs to another;
    // returns it. Loops use this to make no cursor per pixel.
    Pixel& getPixel(int64_t x, int64_t y, Pixel& reuse);
    // A cursor before the first pixel; moveNext() visits every pixel in row order.
    Pixel iterator();
    Pixel iterator() const;
    // The rectangle from (x, y) of the given size, row by row.
    PixelRangeIterator getRange(int64_t x, int64_t y, int64_t width, int64_t height);
    // Range-for over the pixels in row order.
    PixelIterator begin();
    PixelIterator begin() const;
    PixelSentinel end() const;

    // A new four-channel colour of this format: uint8 clamps each value to 0..255 then
    // truncates; the other formats store by their rule.
    Color getColor(double r, double g, double b, double a) const;

    // Every pixel set to `color` converted to this format (8-bit: each channel clamped to
    // 0..255); all zero without a colour. Channels beyond the fourth keep their values.
    void clear(const std::optional<Color>& color = std::nullopt);

    // "ImageDataUint8(4, 2, 3)"
    std::string toString() const;

    // Typed view of the elements (8 bits and more); T must be the format's element type.
    template <typename T>
    T* dataAs() {
        return reinterpret_cast<T*>(bytes_.data());
    }
    template <typename T>
    const T* dataAs() const {
        return reinterpret_cast<const T*>(bytes_.data());
    }

  private:
    ImageData(Format format, int width, int height, std::shared_ptr<Palette> palette, bool zero);
    void allocate(bool zero = true);

    Format format_;
    int width_;
    int height_;
    int numChannels_;
    size_t rowStride_ = 0;
    size_t elementCount_ = 0;
    std::shared_ptr<Palette> palette_;
    Bytes bytes_;
};

// The shared storage of no pixels: uint8, 0 x 0, no channels.
ImageData& nullImageData();

template <Format F>
class ImageDataOf : public ImageData {
  public:
    ImageDataOf(int width, int height, int numChannels)
        : ImageData(F, width, height, numChannels) {}
    // Palette storage (only uint1, uint2, uint4, uint8, uint16).
    static ImageDataOf withPalette(int width, int height, std::shared_ptr<Palette> palette) {
        return ImageDataOf(width, height, std::move(palette));
    }
    // A copy of another storage of the same format.
    static ImageDataOf from(const ImageData& other, bool noPixels = false);

  private:
    ImageDataOf(int width, int height, std::shared_ptr<Palette> palette)
        : ImageData(F, width, height, std::move(palette)) {}
    explicit ImageDataOf(ImageData&& d) : ImageData(std::move(d)) {}
};
using ImageDataUint1 = ImageDataOf<Format::uint1>;
using ImageDataUint2 = ImageDataOf<Format::uint2>;
using ImageDataUint4 = ImageDataOf<Format::uint4>;
using ImageDataUint8 = ImageDataOf<Format::uint8>;
using ImageDataUint16 = ImageDataOf<Format::uint16>;
using ImageDataUint32 = ImageDataOf<Format::uint32>;
using ImageDataInt8 = ImageDataOf<Format::int8>;
using ImageDataInt16 = ImageDataOf<Format::int16>;
using ImageDataInt32 = ImageDataOf<Format::int32>;
using ImageDataFloat16 = ImageDataOf<Format::float16>;
using ImageDataFloat32 = ImageDataOf<Format::float32>;
using ImageDataFloat64 = ImageDataOf<Format::float64>;

template <Format F>
ImageDataOf<F> ImageDataOf<F>::from(const ImageData& other, bool noPixels) {
    if (other.format() != F) throw std::invalid_argument("storage of another format");
    return ImageDataOf(std::move(*other.clone(noPixels)));
}

}  // namespace codec
