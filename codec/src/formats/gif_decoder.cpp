#include "formats/gif_decoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "draw/frame_composer.h"
#include "formats/guard_decode.h"
#include "formats/max_pixels.h"
#include "image/row_writer.h"
#include "util/image_exception.h"

namespace codec {

namespace {

constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kImage = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kApplicationLabel = 0xFF;
constexpr uint8_t kGraphicControlLabel = 0xF9;

constexpr int kDisposeBackground = 2;
constexpr int kDisposePrevious = 3;

struct InterlacePass {
    int start, step;
};
constexpr InterlacePass kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

// The data sub-blocks of one frame, handed to the LZW decoder one at a time. A zero-length
// block ends the data; the end of the file inside a block, or where the next block's size
// should stand, fails the decode.
class SubBlocks : public LzwSource {
  public:
    explicit SubBlocks(InputBuffer& input) : input_(input) {}

    std::span<const uint8_t> next() override {
        if (ended_) return {};
        if (input_.atEnd()) throw dataEnded();
        const int64_t size = input_.readByte();
        if (size == 0) {
            ended_ = true;
            return {};
        }
        if (input_.length() < size) throw dataEnded();
        const auto block =
            input_.bytes().subspan(static_cast<size_t>(input_.offset), static_cast<size_t>(size));
        input_.skip(size);
        return block;
    }

  private:
    static ImageException dataEnded() {
        return invalidImageData("GIF image data ends before the last row");
    }

    InputBuffer& input_;
    bool ended_ = false;
};

const GifColorMap* tableOf(const GifInfo& info, const GifImageDesc& desc) {
    if (desc.colorMap) return &*desc.colorMap;
    if (info.globalColorTable) return &*info.globalColorTable;
    return nullptr;
}

// `from` in the palette of `table`: each entry of from's palette maps to the table's nearest
// colour; indices outside from's palette become 0.
Image remapped(const Image& from, const GifColorMap& table,
               const std::shared_ptr<PaletteUint8>& palette) {
    Image out(from.width(), from.height(),
              {.numChannels = 1, .palette = palette, .frameType = FrameType::sequence});
    const Palette* old = from.palette();
    if (from.data()->length() == 0 || out.data()->length() == 0) return out;
    if (*old == *palette) {
        std::memcpy(out.data()->data(), from.data()->data(), from.data()->length());
        return out;
    }
    uint8_t map[256] = {};
    const int entries = std::min(old->numColors(), 256);
    for (int j = 0; j < entries; ++j) {
        const int alpha = old->numChannels() == 4 ? static_cast<int>(old->get(j, 3)) : 255;
        const int found =
            table.findColor(static_cast<int>(old->get(j, 0)), static_cast<int>(old->get(j, 1)),
                            static_cast<int>(old->get(j, 2)), alpha);
        map[j] = static_cast<uint8_t>(std::max(found, 0));
    }
    const uint8_t* s = from.data()->data();
    uint8_t* d = out.data()->data();
    const size_t n = from.data()->length();
    for (size_t k = 0; k < n; ++k) d[k] = s[k] < entries ? map[s[k]] : 0;
    return out;
}

}  // namespace

bool GifDecoder::isValidContent(std::span<const uint8_t> bytes) {
    input_ = InputBuffer(bytes);
    info.emplace();
    return readInfo();
}

bool GifDecoder::readInfo() {
    const int64_t available = std::min<int64_t>(6, input_.length());
    const std::string signature = input_.readString(available);
    if (signature != "GIF87a" && signature != "GIF89a") return false;
    info->width = static_cast<int>(input_.readUint16());
    info->height = static_cast<int>(input_.readUint16());
    const int flags = input_.readByte();
    info->backgroundColor = ColorUint8::fromList({static_cast<double>(input_.readByte())});
    input_.readByte();  // pixel aspect ratio: not used
    if (flags & 0x80) info->globalColorTable = readGifColorMap(input_, flags);
    return true;
}

const GifInfo* GifDecoder::startDecodeContent(std::span<const uint8_t> bytes) {
    input_ = InputBuffer(bytes);
    info.emplace();
    transparentFlag_ = disposal_ = transparentIndex_ = delay_ = loopCount_ = 0;
    if (!readInfo()) {
        info.reset();
        return nullptr;
    }
    checkPixels(info->width, info->height, maxPixels, /*allowEmpty=*/true);
    try {
        scanBlocks();
    } catch (const std::out_of_range&) {
        // A block cut off by the end of the file ends the scan; the frames so far stay.
    } catch (const ImageException&) {
    }
    return &*info;
}

void GifDecoder::scanBlocks() {
    while (!input_.atEnd()) {
        const uint8_t byte = input_.readByte();
        if (byte == kExtension) {
            const uint8_t label = input_.readByte();
            if (label == kApplicationLabel) {
                readApplicationExt();
            } else if (label == kGraphicControlLabel) {
                readGraphicsControlExt();
            } else {
                skipRemainder();
            }
        } else if (byte == kImage) {
            if (input_.atEnd()) return;
            InternalGifImageDesc desc(input_);
            input_.skip(1);  // LZW code size
            skipRemainder();
            listFrame(std::move(desc));
        } else if (byte == kTrailer) {
            return;
        }
        // Any other byte is ignored.
    }
}

void GifDecoder::readGraphicsControlExt() {
    input_.readByte();  // block size: always read as 4
    const int flags = input_.readByte();
    delay_ = static_cast<int>(input_.readUint16());
    transparentIndex_ = input_.readByte();
    input_.readByte();  // terminator
    disposal_ = (flags >> 2) & 7;
    transparentFlag_ = flags & 1;
}

void GifDecoder::readApplicationExt() {
    const int length = input_.readByte();
    const std::string id = input_.readString(length);
    if (id == "NETSCAPE2.0") {
        const int size = input_.readByte();
        const int index = input_.readByte();
        if (size == 3 && index == 1) loopCount_ = static_cast<int>(input_.readUint16());
        return;  // the rest reaches the scan as ignored bytes
    }
    skipRemainder();
}

void GifDecoder::skipRemainder() {
    if (input_.atEnd()) return;
    int64_t size = input_.readByte();
    while (size != 0) {
        if (input_.atEnd()) return;
        input_.skip(size);
        if (input_.atEnd()) return;
        size = input_.readByte();
    }
}

void GifDecoder::listFrame(InternalGifImageDesc desc) {
    desc.duration = delay_;
    desc.disposal = disposal_;
    if (transparentFlag_ == 1) {
        if (!desc.colorMap && info->globalColorTable) {
            desc.colorMap = GifColorMap::from(*info->globalColorTable);
        }
        // An index outside the table makes nothing transparent.
        if (desc.colorMap && transparentIndex_ < desc.colorMap->numColors) {
            desc.colorMap->transparent = transparentIndex_;
            desc.transparentIndex = transparentIndex_;
        }
    }
    info->frames.push_back(std::move(desc));
    // The graphic control values belong to this image only.
    transparentFlag_ = disposal_ = transparentIndex_ = delay_ = 0;
}

std::optional<Image> GifDecoder::decodeFrameContent(int frame) {
    if (!info || frame < 0 || static_cast<size_t>(frame) >= info->frames.size()) {
        return std::nullopt;
    }
    const InternalGifImageDesc& desc = info->frames[static_cast<size_t>(frame)];
    input_.offset = input_.start + desc.inputPosition;
    const int codeSize = input_.readByte();
    if (int64_t{desc.x} + desc.width > info->width ||
        int64_t{desc.y} + desc.height > info->height) {
        return std::nullopt;
    }
    const GifColorMap* table = tableOf(*info, desc);
    if (!table) throw ImageException("GIF frame without a colour table");

    Image image(desc.width, desc.height, {.numChannels = 1, .palette = table->getPalette()});
    if (desc.width == 0 || desc.height == 0) return image;
    lzw_.reset({.bitOrder = BitOrder::lsbFirst, .minCodeSize = codeSize});
    SubBlocks blocks(input_);
    RowWriter writer(*image.data(), {.bitDepth = 8, .channels = 1});
    row_.resize(static_cast<size_t>(desc.width));
    // Rows in file order: all of them, or the four interlace passes over the frame's own rows.
    const InterlacePass plain[] = {{0, 1}};
    const std::span<const InterlacePass> passes =
        desc.interlaced ? std::span<const InterlacePass>(kPasses) : std::span(plain);
    for (const InterlacePass& pass : passes) {
        for (int y = pass.start; y < desc.height; y += pass.step) {
            size_t written = 0;
            const LzwStatus status = lzw_.read(blocks, row_.data(), row_.size(), written);
            // A frame that ends early keeps what it decoded, the part of its last row too.
            writer.write(row_.data(), y, 0, 1, static_cast<int64_t>(written));
            if (status != LzwStatus::ok) return image;
        }
    }
    return image;
}

std::optional<Image> GifDecoder::decodeContent(std::span<const uint8_t> bytes,
                                               std::optional<int> frame) {
    if (!startDecodeContent(bytes)) return std::nullopt;
    if (frame) return decodeFrameContent(*frame);
    if (info->frames.empty()) return std::nullopt;
    if (info->frames.size() == 1) return decodeFrameContent(0);
    return decodeAnimation();
}

std::optional<Image> GifDecoder::decodeAnimation() {
    const int64_t count = static_cast<int64_t>(info->frames.size());
    PixelBudget budget(maxPixels, "Animation frames");
    budget.add(int64_t{info->width} * count, info->height);

    // The canvas is the first frame's rectangle of the logical screen: later frames are placed
    // relative to its corner.
    const int originX = info->frames[0].x;
    const int originY = info->frames[0].y;
    std::optional<Image> result;
    // The canvas as it stood before the last frame was drawn, kept only when that frame is
    // restored afterwards; absent for the first frame, before which the canvas was empty.
    std::optional<Image> beforeLast;
    for (int64_t i = 0; i < count; ++i) {
        std::optional<Image> decoded = decodeFrameContent(static_cast<int>(i));
        if (!decoded) return std::nullopt;
        const InternalGifImageDesc& desc = info->frames[static_cast<size_t>(i)];
        decoded->setFrameDuration(desc.duration * 10);
        if (!result) {
            decoded->setLoopCount(loopCount_);
            result = std::move(decoded);
            continue;
        }
        const Image& last = result->frame(result->numFrames() - 1);
        const GifColorMap& table = *tableOf(*info, desc);
        const int x = desc.x - originX;
        const int y = desc.y - originY;
        if (decoded->width() == last.width() && decoded->height() == last.height() && x == 0 &&
            y == 0 && !table.transparent && desc.disposal != kDisposePrevious) {
            // An opaque frame over the whole canvas is the canvas.
            result->addFrame(std::move(*decoded));
            beforeLast.reset();
            continue;
        }
        // The canvas before this frame: the last one in this frame's palette, with the last
        // frame's disposal applied to the last frame's rectangle.
        const std::shared_ptr<PaletteUint8> palette =
            std::static_pointer_cast<PaletteUint8>(decoded->data()->sharedPalette());
        Image canvas = remapped(last, table, palette);
        canvas.setFrameDuration(decoded->frameDuration());
        const InternalGifImageDesc& previous = info->frames[static_cast<size_t>(i - 1)];
        std::optional<Image> older;
        FrameDisposal disposal = FrameDisposal::none;
        if (previous.disposal == kDisposeBackground) {
            disposal = FrameDisposal::background;
        } else if (previous.disposal == kDisposePrevious) {
            if (beforeLast) {
                older = remapped(*beforeLast, table, palette);
                disposal = FrameDisposal::previous;
            } else {
                disposal = FrameDisposal::background;
            }
        }
        const int fill = desc.transparentIndex >= 0 ? desc.transparentIndex
                                                    : static_cast<int>(info->backgroundColor.r());
        const FrameStep step{.previous = {previous.x - originX, previous.y - originY,
                                          previous.width, previous.height},
                             .previousDisposal = disposal,
                             .background = ColorUint8::fromList({static_cast<double>(fill)}),
                             .x = x,
                             .y = y,
                             .blend = FrameBlend::over,
                             .indexed = true};
        disposeFrame(canvas, older ? &*older : nullptr, step);
        if (desc.disposal == kDisposePrevious) {
            beforeLast = Image::from(canvas, true);
        } else {
            beforeLast.reset();
        }
        composeFrame(canvas, nullptr, *decoded,
                     {.x = x, .y = y, .blend = FrameBlend::over, .indexed = true});
        result->addFrame(std::move(canvas));
    }
    return result;
}

}  // namespace codec
