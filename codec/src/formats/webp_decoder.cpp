#include "formats/webp_decoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "color/color.h"
#include "draw/frame_composer.h"
#include "exif/exif_data.h"
#include "formats/max_pixels.h"
#include "formats/webp/vp8.h"
#include "formats/webp/vp8l.h"
#include "image/icc_profile.h"
#include "util/image_exception.h"

namespace codec {
namespace {

constexpr int64_t anmfHeaderSize = 16;
constexpr int64_t kChunkHeaderSize = 8;
constexpr std::string_view kExifPrefix("Exif\0\0", 6);

void readVp8x(InputBuffer& input, WebPInfo& info, bool inFrame) {
    // Reserved bits are ignored, as the container format tells readers to.
    const uint8_t flags = input.readByte();
    input.readUint24();
    info.width = int64_t{input.readUint24()} + 1;
    info.height = int64_t{input.readUint24()} + 1;
    if (!inFrame) info.hasAnimation = (flags & 0x02) != 0;
    if (flags & 0x10) info.hasAlpha = true;
}

void readAnim(InputBuffer& input, WebPInfo& info) {
    const uint32_t v = input.readUint32();
    info.backgroundColor =
        ColorRgba8((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, (v >> 24) & 0xFF);
    info.loopCount = input.readUint16();
}

// Up to `size` bytes from the cursor, fewer when the bytes end first.
std::span<const uint8_t> takeBytes(InputBuffer& input, int64_t size) {
    const int64_t n = std::clamp<int64_t>(input.listLength() - input.offset, 0, size);
    const std::span<const uint8_t> bytes =
        input.bytes().subspan(static_cast<size_t>(input.offset), static_cast<size_t>(n));
    input.skip(n);
    return bytes;
}

// "RIFF" at 0 and "WEBP" at 8; the RIFF size is read and not used.
bool readHeader(InputBuffer& input) {
    if (input.readString(4) != "RIFF") return false;
    input.readUint32();
    return input.readString(4) == "WEBP";
}

// Walks the chunks from the cursor to the input's end into `info`; true when a bitstream or an
// animation was found. Inside an animation frame (`inFrame`) ANIM and ANMF chunks and the
// animation flag are not taken, so frames never nest.
bool readChunks(InputBuffer& input, WebPInfo& info, bool inFrame) {
    bool sawAlpha = false;
    // Stray bytes after the last chunk (writers pad files or leave a few behind) are too short
    // to hold a chunk header and end the walk.
    while (input.end - input.offset >= kChunkHeaderSize) {
        const std::string tag = input.readString(4);
        const int64_t size = input.readUint32();
        const int64_t payload = input.offset;
        const int64_t padded = size + (size & 1);
        if (tag == "VP8X") {
            readVp8x(input, info, inFrame);
        } else if (tag == "VP8 " || tag == "VP8L") {
            info.vp8Position = payload - input.start;
            info.vp8Size = size;
            info.format = tag == "VP8L" ? WebPFormat::lossless : WebPFormat::lossy;
        } else if (tag == "ALPH") {
            // The plane's reader ends with the chunk.
            info.alphaData = input.bounded(size);
            sawAlpha = true;
        } else if (tag == "ANIM" && !inFrame) {
            info.format = WebPFormat::animated;
            readAnim(input, info);
        } else if (tag == "ANMF" && !inFrame) {
            // A chunk too small for its own header holds no frame.
            if (size >= anmfHeaderSize) info.frames.push_back(InternalWebPFrame::read(input, size));
        } else if (tag == "ICCP") {
            const auto bytes = takeBytes(input, size);
            info.iccp.emplace(bytes.begin(), bytes.end());
        } else if (tag == "EXIF") {
            std::span<const uint8_t> bytes = takeBytes(input, size);
            // Some writers keep the JPEG APP1 marker's "Exif\0\0" in front of the TIFF data.
            if (bytes.size() >= kExifPrefix.size() &&
                std::equal(kExifPrefix.begin(), kExifPrefix.end(), bytes.begin())) {
                bytes = bytes.subspan(kExifPrefix.size());
            }
            info.exif.assign(bytes.begin(), bytes.end());
        }
        // XMP and unknown chunks are skipped by their size. A handler that read past a chunk
        // declared shorter than its header leaves the cursor where it stopped.
        if (input.offset < payload + padded) input.offset = payload + padded;
    }
    if (sawAlpha) info.hasAlpha = true;
    return info.format != WebPFormat::undefined;
}

// The bitstream of a still file or a frame, bounded by its chunk.
InputBuffer bitstream(const InputBuffer& walked, const WebPInfo& info) {
    InputBuffer b = walked;
    b.offset = walked.start + info.vp8Position;
    return b.bounded(info.vp8Size);
}

// Reads the bitstream's header into `info`; false when it is not decodable.
bool readBitstreamHeader(const InputBuffer& walked, WebPInfo& info, const DecodeLimits& limits) {
    if (info.format == WebPFormat::lossless)
        return VP8L(bitstream(walked, info), info, limits).decodeHeader();
    if (info.format == WebPFormat::lossy) {
        return VP8(bitstream(walked, info), info, limits).decodeHeader();
    }
    return false;
}

std::optional<Image> decodeBitstream(const InputBuffer& walked, WebPInfo& info,
                                     const DecodeLimits& limits) {
    if (info.format == WebPFormat::lossless) {
        return VP8L(bitstream(walked, info), info, limits).decode();
    }
    if (info.format == WebPFormat::lossy) {
        return VP8(bitstream(walked, info), info, limits).decode();
    }
    return std::nullopt;
}

}  // namespace

bool WebPDecoder::isValidContent(std::span<const uint8_t> bytes) {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

const WebPInfo* WebPDecoder::startDecodeContent(std::span<const uint8_t> bytes) {
    info_.reset();
    input_.emplace(bytes);
    if (!readHeader(*input_)) return nullptr;
    InternalWebPInfo info;
    if (!readChunks(*input_, info, false)) return nullptr;
    input_->rewind();
    if (info.format == WebPFormat::animated) {
        checkPixels(info.width, info.height, maxPixels);
        for (const InternalWebPFrame& f : info.frames) checkPixels(f.width, f.height, maxPixels);
    } else {
        if (!readBitstreamHeader(*input_, info, limits)) return nullptr;
        checkPixels(info.width, info.height, maxPixels);
    }
    info.numFrames = static_cast<int64_t>(info.frames.size());
    info_ = std::move(info);
    return &*info_;
}

std::optional<Image> WebPDecoder::decodeFrameContent(int index) {
    if (!input_ || !info_) return std::nullopt;
    if (!info_->hasAnimation) return decodeBitstream(*input_, *info_, limits);
    if (index < 0 || static_cast<size_t>(index) >= info_->frames.size()) return std::nullopt;
    const InternalWebPFrame& frame = info_->frames[static_cast<size_t>(index)];
    InputBuffer data = *input_;
    data.offset = input_->start + frame.framePosition;
    return decodeFrameData(data.bounded(frame.frameSize), frame);
}

std::optional<Image> WebPDecoder::decodeFrameData(const InputBuffer& data,
                                                  const InternalWebPFrame& frame) {
    InternalWebPInfo info;
    InputBuffer walk = data;
    if (!readChunks(walk, info, true)) return std::nullopt;
    info.numFrames = info_->numFrames;
    // The frame's bitstream must fit the pixel limit and its own rectangle.
    WebPInfo header = info;
    if (!readBitstreamHeader(data, header, limits)) return std::nullopt;
    checkPixels(header.width, header.height, maxPixels);
    if (header.width != frame.width || header.height != frame.height) return std::nullopt;
    return decodeBitstream(data, info, limits);
}

std::optional<Image> WebPDecoder::decodeContent(std::span<const uint8_t> bytes,
                                                std::optional<int>) {
    if (!startDecodeContent(bytes)) return std::nullopt;
    if (!info_->hasAnimation) return decodeFrameContent(0);
    return decodeAnimation();
}

std::optional<Image> WebPDecoder::decodeAnimation() {
    const InternalWebPInfo& info = *info_;
    PixelBudget(maxPixels, "Animation frames").add(info.width * info.numFrames, info.height);
    std::optional<Image> first;
    const InternalWebPFrame* previous = nullptr;
    for (int i = 0; i < static_cast<int>(info.numFrames); ++i) {
        const InternalWebPFrame& frame = info.frames[static_cast<size_t>(i)];
        std::optional<Image> image = decodeFrameContent(i);
        // A frame that yields nothing is neither drawn nor disposed.
        if (!image) continue;
        image->setFrameDuration(static_cast<int>(frame.duration));
        FrameStep step;
        step.x = static_cast<int>(frame.x);
        step.y = static_cast<int>(frame.y);
        step.blend = frame.blendFrame ? FrameBlend::over : FrameBlend::source;
        if (!first) {
            first.emplace(
                static_cast<int>(info.width), static_cast<int>(info.height),
                ImageOptions{.format = image->format(), .numChannels = image->numChannels()});
            first->setLoopCount(static_cast<int>(info.loopCount));
            first->setBackgroundColor(info.backgroundColor);
            if (!info.exif.empty()) {
                InputBuffer exif(std::span<const uint8_t>(
                    reinterpret_cast<const uint8_t*>(info.exif.data()), info.exif.size()));
                first->setExif(ExifData::fromInputBuffer(exif, limits.exif));
            }
            if (info.iccp) {
                first->setIccp(IccProfile("ICC_PROFILE", IccProfileCompression::none, *info.iccp));
            }
            first->setFrameDuration(static_cast<int>(frame.duration));
            composeFrame(*first, nullptr, *image, step);
        } else {
            Image canvas = Image::from(first->frame(first->numFrames() - 1), true);
            if (previous->clearFrame) {
                // Disposal fills with transparent black, never with the ANIM background.
                step.previous = {static_cast<int>(previous->x), static_cast<int>(previous->y),
                                 static_cast<int>(previous->width),
                                 static_cast<int>(previous->height)};
                step.previousDisposal = FrameDisposal::background;
                step.background = ColorRgba8(0, 0, 0, 0);
            }
            canvas.setFrameDuration(static_cast<int>(frame.duration));
            composeFrame(canvas, nullptr, *image, step);
            first->addFrame(std::move(canvas));
        }
        previous = &frame;
    }
    return first;
}

}  // namespace codec
