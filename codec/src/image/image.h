#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "color/color.h"
#include "color/format.h"
#include "image/icc_profile.h"
#include "image/image_data.h"
#include "image/interpolation.h"
#include "image/palette.h"
#include "image/pixel.h"

namespace codec {

class ExifData;

// How the frames of an image relate.
enum class FrameType : uint8_t {
    page,      // pages or layers
    sequence,  // an animation (the default)
};

// "FrameType.sequence"
std::string toString(FrameType t);

// Text entries in insertion order (an existing key keeps its place and takes the new value).
using TextData = std::vector<std::pair<std::string, std::string>>;

// The optional arguments of the Image constructor, in their order, for designated initialisers:
// Image(w, h, {.format = Format::uint16, .numChannels = 4}).
struct ImageOptions {
    Format format = Format::uint8;
    int numChannels = 3;
    // Makes a zero palette of 256 entries (65536 for uint16) of numChannels channels in
    // paletteFormat; only for uint1 .. uint16 and a paletteFormat of 8 bits or more.
    bool withPalette = false;
    Format paletteFormat = Format::uint8;
    // An existing palette that the storage keeps (uint1 .. uint16 only).
    std::shared_ptr<Palette> palette{};
    const ExifData* exif = nullptr;      // copied
    std::shared_ptr<IccProfile> iccp{};  // kept
    FrameType frameType = FrameType::sequence;
    int loopCount = 0;
    int frameDuration = 0;
    std::optional<Color> backgroundColor{};
    // Pixel storage (palette indices included) left unwritten instead of zero: only for a decoder
    // that writes every byte of it.
    bool uninitialised = false;
};

// One frame of pixels with the list of all frames of its file and the metadata that travels
// from decoder to encoder. A value: copying copies the pixels, palette, EXIF data, ICC profile,
// texts and every further frame (extra channels are shared, as the copy rule says); moving is
// cheap. frame(0) is the image itself; the further frames are Images owned by it.
class Image {
  public:
    // An image without pixel storage.
    Image();
    // Zero pixels; a negative width or height throws std::invalid_argument
    // "Invalid image dimensions WxH".
    Image(int width, int height, const ImageOptions& options = {});
    ~Image();
    Image(const Image& other);
    Image& operator=(const Image& other);
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    // A deep copy; noPixels gives zero pixels (palette kept), noAnimation only the first frame.
    static Image from(const Image& other, bool noAnimation = false, bool noPixels = false);
    Image clone() const { return from(*this); }
    // other's metadata and palette (shared) over new zero storage of the given size; one frame.
    static Image fromResized(const Image& other, int width, int height);

    // Pixel storage.
    ImageData* data() { return data_.get(); }
    const ImageData* data() const { return data_.get(); }
    int width() const { return data_ ? data_->width() : 0; }
    int height() const { return data_ ? data_->height() : 0; }
    Format format() const { return data_ ? data_->format() : Format::uint8; }
    // The palette's channels for a palette image.
    int numChannels() const;
    int bitsPerChannel() const { return data_ ? data_->bitsPerChannel() : 0; }
    double maxChannelValue() const { return data_ ? data_->maxChannelValue() : 0; }
    bool hasPalette() const { return data_ && data_->hasPalette(); }
    Palette* palette() const { return data_ ? data_->palette() : nullptr; }
    bool supportsPalette() const;
    bool hasAlpha() const;
    size_t rowStride() const { return data_ ? data_->rowStride() : 0; }
    std::span<uint8_t> toUint8List();
    std::span<const uint8_t> toUint8List() const;
    std::span<uint8_t> buffer() { return toUint8List(); }
    std::span<const uint8_t> buffer() const { return toUint8List(); }
    // "Image(640, 480, uint8, 3)"
    std::string toString() const;

    // Pixels. Coordinates are not checked here (the storage checks its elements). The const
    // forms give cursors for reading only.
    Pixel getPixel(int64_t x, int64_t y);
    Pixel getPixel(int64_t x, int64_t y) const;
    Pixel& getPixel(int64_t x, int64_t y, Pixel& reuse);
    // getPixel inside the image, else PixelUndefined (reads 0).
    Pixel getPixelSafe(int64_t x, int64_t y) const;
    bool isBoundsSafe(int64_t x, int64_t y) const {
        return x >= 0 && y >= 0 && x < width() && y < height();
    }
    // A palette pixel onto a palette image copies the index; otherwise r, g, b, a go through
    // setPixelRgba. Nothing happens without storage.
    void setPixel(int64_t x, int64_t y, const Color& color);
    void setPixel(int64_t x, int64_t y, const Pixel& color);
    Color getColor(double r, double g, double b, double a) const;
    // The image must have storage.
    PixelRangeIterator getRange(int64_t x, int64_t y, int64_t width, int64_t height);
    Pixel iterator();
    Pixel iterator() const;
    PixelIterator begin();
    PixelIterator begin() const;
    PixelSentinel end() const { return {}; }
    void clear(const std::optional<Color>& color = std::nullopt);
    // Bilinear and bicubic samples at a real position.
    Color getPixelLinear(double fx, double fy) const;
    Color getPixelCubic(double fx, double fy) const;

    // Frames: frame(0) is this image.
    int numFrames() const { return 1 + static_cast<int>(frames_.size()); }
    Image& frame(int i);
    const Image& frame(int i) const;
    // Appends a zero frame of the same size and metadata and returns it.
    Image& addFrame();
    // Appends `image` (moved or copied) and returns the frame. Handing back the frame that is
    // already last appends nothing and sets its index to its position.
    Image& addFrame(Image&& image);
    Image& addFrame(const Image& image);
    // The image with numChannels channels per pixel and no palette, all frames (a palette image
    // takes its palette's format and colours).
    Image convert(int numChannels) const;

    // Metadata.
    // The EXIF data; created empty on first read.
    ExifData& exif();
    const ExifData& exif() const;
    bool hasExif() const { return exif_ != nullptr; }
    void setExif(const ExifData& exif);
    void setExif(ExifData&& exif);
    IccProfile* iccp() const { return iccp_.get(); }
    const std::shared_ptr<IccProfile>& sharedIccp() const { return iccp_; }
    void setIccp(std::shared_ptr<IccProfile> iccp) { iccp_ = std::move(iccp); }
    void setIccp(IccProfile iccp) { iccp_ = std::make_shared<IccProfile>(std::move(iccp)); }
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> c) { backgroundColor_ = std::move(c); }
    const TextData* textData() const { return textData_ ? &*textData_ : nullptr; }
    void addTextData(const TextData& entries);
    const std::map<std::string, std::shared_ptr<ImageData>>* extraChannels() const {
        return extraChannels_ ? &*extraChannels_ : nullptr;
    }
    void setExtraChannel(const std::string& name, std::shared_ptr<ImageData> data);

    int loopCount() const { return loopCount_; }
    void setLoopCount(int v) { loopCount_ = v; }
    FrameType frameType() const { return frameType_; }
    void setFrameType(FrameType v) { frameType_ = v; }
    int frameDuration() const { return frameDuration_; }
    void setFrameDuration(int v) { frameDuration_ = v; }
    int frameIndex() const { return frameIndex_; }
    void setFrameIndex(int v) { frameIndex_ = v; }

  private:
    void copyMetadataFrom(const Image& other);

    std::unique_ptr<ImageData> data_;
    std::optional<std::map<std::string, std::shared_ptr<ImageData>>> extraChannels_;
    std::shared_ptr<IccProfile> iccp_;
    std::optional<TextData> textData_;
    mutable std::unique_ptr<ExifData> exif_;
    std::optional<Color> backgroundColor_;
    int loopCount_ = 0;
    FrameType frameType_ = FrameType::sequence;
    std::vector<std::unique_ptr<Image>> frames_;  // frames 1 onwards
    int frameDuration_ = 0;
    int frameIndex_ = 0;
};

}  // namespace codec
