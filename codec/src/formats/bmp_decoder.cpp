/*
 * Decodes a bitmap in two steps that share the input buffer and the parsed header: the first tests
 * the content and reads the headers, the second moves to the pixel offset, checks size and format,
 * and builds the image. Run-length data and plain rows take separate paths, but both hand rows in
 * stored order to a writer, together with a placement that turns them the right way up. Palette
 * images keep their indices unless RGBA is forced. The icon variant skips the first step by
 * supplying the input and header itself.
 */
#include "formats/bmp_decoder.h"

#include <vector>

#include "formats/bmp/bmp_rows.h"
#include "formats/max_pixels.h"
#include "image/row_writer.h"
#include "util/image_exception.h"

namespace codec {

namespace {

// The 14-byte file header plus the 4-byte header size, so isValidContent can read that size within
// the data.
constexpr int64_t kMinBytes = 18;
constexpr uint32_t kMinHeaderSize = 12;
constexpr uint32_t kMaxHeaderSize = 124;

[[noreturn]] void unsupported(const BmpInfo& info) {
    throw ImageException("Unsupported bitsPerPixel (" + std::to_string(info.bitsPerPixel) +
                         ") or compression (" + toString(info.compression) + ").");
}

// Whether a pixel path serves the depth and compression.
bool supported(const BmpInfo& info) {
    const uint32_t bits = info.bitsPerPixel;
    switch (info.compression) {
        case BmpCompression::none:
            return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 ||
                   bits == 32;
        // At 8 bits or fewer the masks have no use: the pixels index the colour table.
        case BmpCompression::bitfields:
            return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 ||
                   bits == 32;
        case BmpCompression::alphaBitfields:
            return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24;
        case BmpCompression::rle8:
            return bits == 8;
        case BmpCompression::rle4:
            return bits == 4;
        default:
            return false;
    }
}

}  // namespace

bool BmpDecoder::isValidContent(std::span<const uint8_t> bytes) {
    InputBuffer input(bytes);
    if (!BmpFileHeader::isValidFile(input) || static_cast<int64_t>(bytes.size()) < kMinBytes) {
        return false;
    }
    input.offset = BmpFileHeader::kSize;
    const uint32_t headerSize = input.readUint32();
    return headerSize >= kMinHeaderSize && headerSize <= kMaxHeaderSize;
}

const BmpInfo* BmpDecoder::startDecodeContent(std::span<const uint8_t> bytes) {
    if (!isValidContent(bytes)) return nullptr;
    // Kept in the member because decodeFrameContent later takes the pixels through this same
    // buffer.
    input_ = InputBuffer(bytes);
    info = std::make_unique<BmpInfo>(input_);
    return info.get();
}

std::optional<Image> BmpDecoder::decodeFrameContent(int) {
    // info is empty until startDecodeContent succeeds or DibDecoder fills it.
    if (!info) return Image();
    const BmpInfo& h = *info;
    if (h.fileHeader.imageOffset < 0) {
        throw std::out_of_range("negative pixel offset " +
                                std::to_string(h.fileHeader.imageOffset));
    }
    // The pixel offset counts from the start of the input, not from the end of the headers.
    input_.offset = input_.start + h.fileHeader.imageOffset;
    // Size and format are settled before an image is allocated, and imageOptions can then rely on
    // a depth of 1, 2, 4 or 8 where it picks an index format.
    checkPixels(h.width, h.height(), maxPixels);
    if (!supported(h)) unsupported(h);
    const ImageOptions options = imageOptions(h);
    // The first stored row is the bottom one unless the height is negative.
    const RowPlacement placement =
        h.readBottomUp() ? RowPlacement{.y0 = h.height() - 1, .dy = -1} : RowPlacement{};
    const bool rle = h.compression == BmpCompression::rle8 || h.compression == BmpCompression::rle4;
    return rle ? decodeRunRows(h, options, placement) : decodeStoredRows(h, options, placement);
}

ImageOptions BmpDecoder::imageOptions(const BmpInfo& h) const {
    ImageOptions options;
    if (forceRgba) {
        options.numChannels = 4;
    } else if (h.bitsPerPixel <= 8) {
        options.format = h.bitsPerPixel == 1   ? Format::uint1
                         : h.bitsPerPixel == 2 ? Format::uint2
                         : h.bitsPerPixel == 4 ? Format::uint4
                                               : Format::uint8;
        options.palette = std::make_shared<Palette>(*h.palette);
    } else {
        options.numChannels = h.bitsPerPixel == 32 ? 4 : 3;
    }
    return options;
}

Image BmpDecoder::decodeRunRows(const BmpInfo& h, const ImageOptions& options,
                                const RowPlacement& placement) {
    const int64_t width = h.width;
    // The runs go row by row into the image, never through a second image-sized buffer.
    Image image(static_cast<int>(width), static_cast<int>(h.height()), options);
    RowWriter writer(*image.data(), {.bitDepth = forceRgba ? 8 : static_cast<int>(h.bitsPerPixel),
                                     .channels = forceRgba ? 4 : 1});
    // Sized for RGBA; packed 4-bit rows fill just the first (width + 1) / 2 bytes.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    decodeBmpRle(input_, h, [&](int64_t j, const uint8_t* src) {
        for (int64_t x = 0; x < width; ++x) {
            if (forceRgba) {
                uint8_t* d = row.data() + x * 4;
                d[0] = static_cast<uint8_t>(h.palette->getRed(src[x]));
                d[1] = static_cast<uint8_t>(h.palette->getGreen(src[x]));
                d[2] = static_cast<uint8_t>(h.palette->getBlue(src[x]));
                d[3] = 255;
            } else if (h.bitsPerPixel == 4) {
                // The even pixel assigns the whole byte, clearing what the previous row left, and
                // the odd one joins it: indices 5 and 10 give 0x5A.
                if (x % 2 == 0)
                    row[x / 2] = static_cast<uint8_t>(src[x] << 4);
                else
                    row[x / 2] |= src[x];
            }
        }
        // 8-bit indices need no repacking and go on straight from src.
        writer.write(forceRgba || h.bitsPerPixel == 4 ? row.data() : src, j, width, placement);
    });
    return image;
}

Image BmpDecoder::decodeStoredRows(const BmpInfo& h, const ImageOptions& options,
                                   const RowPlacement& placement) {
    const int64_t width = h.width;
    const int64_t height = h.height();
    // Rows round up to 4 bytes: 5 pixels at 24 bits are 120 bits, giving 16 bytes.
    const int64_t stride = (width * h.bitsPerPixel + 31) / 32 * 4;
    // Dividing by the stride avoids the overflow that stride * height could bring with sizes taken
    // from the header. The last row needs its padding too.
    if (input_.length() < 0 || input_.length() / stride < height) {
        throw ImageException("Truncated BMP data");
    }
    Image image(static_cast<int>(width), static_cast<int>(height), options);
    const uint8_t* src = input_.bytes().data() + input_.offset;
    if (h.bitsPerPixel <= 8 && !forceRgba) {
        // Index rows are stored as the image stores them.
        RowWriter writer(*image.data(), {.bitDepth = static_cast<int>(h.bitsPerPixel)});
        for (int64_t j = 0; j < height; ++j) writer.write(src + j * stride, j, width, placement);
        return image;
    }
    const BmpRowDecoder rows(h, forceRgba);
    RowWriter writer(*image.data(), {.bitDepth = 8, .channels = rows.outChannels()});
    std::vector<uint8_t> row(static_cast<size_t>(width) * rows.outChannels());
    for (int64_t j = 0; j < height; ++j) {
        rows.decode(src + j * stride, row.data(), width);
        writer.write(row.data(), j, width, placement);
    }
    return image;
}

std::optional<Image> BmpDecoder::decodeContent(std::span<const uint8_t> bytes, std::optional<int>) {
    const BmpInfo* header = startDecodeContent(bytes);
    // A width below 1 or a height of 0 stops here, before the stride becomes a divisor.
    if (!header || header->width < 1 || header->height() < 1) return std::nullopt;
    return decodeFrameContent(0);
}

DibDecoder::DibDecoder(const InputBuffer& input, std::unique_ptr<BmpInfo> header, int64_t maxPixels)
    : BmpDecoder(maxPixels, true) {
    // With both members set, decodeFrameContent works without startDecodeContent; the header's
    // imageOffset must be relative to the start of this input.
    input_ = input;
    info = std::move(header);
}

}  // namespace codec
