#include "formats/ico_decoder.h"

#include <memory>
#include <stdexcept>

#include "formats/bmp_decoder.h"
#include "formats/ico/ico_bmp_info.h"
#include "formats/max_pixels.h"
#include "formats/png_decoder.h"
#include "util/image_exception.h"
#include "util/output_buffer.h"

namespace codec {

bool IcoDecoder::isValidContent(std::span<const uint8_t> bytes) {
    // A directory that fails to read leaves no header behind.
    info.reset();
    InputBuffer input(bytes);
    info = IcoInfo::read(input);
    return info.has_value();
}

const IcoInfo* IcoDecoder::startDecodeContent(std::span<const uint8_t> bytes) {
    info.reset();
    input_ = InputBuffer(bytes);
    info = IcoInfo::read(input_);
    return info ? &*info : nullptr;
}

std::optional<Image> IcoDecoder::decodeFrameContent(int frame) {
    if (!info || frame < 0 || frame >= info->numImages) return std::nullopt;
    const IcoInfoImage& e = info->images[static_cast<size_t>(frame)];
    // The entry's bytes must lie inside the file; a file cut short ends inside an entry.
    if (int64_t{e.offset} + e.size > static_cast<int64_t>(input_.bytes().size())) {
        throw std::out_of_range("icon entry runs past the end of the data");
    }
    const InputBuffer entry(input_.bytes(), false, e.offset, int64_t{e.size});
    const std::span<const uint8_t> bytes = entry.toUint8List();
    PngDecoder png;
    png.limits = limits;
    if (png.isValidFile(bytes)) return png.decode(bytes, 0);
    return decodeBitmap(entry);
}

std::optional<Image> IcoDecoder::decodeBitmap(const InputBuffer& entry) {
    // The entry has no file header of its own; the pixel offset is filled in once the bitmap
    // header says how long the header, masks and colour table are.
    OutputBuffer out;
    out.writeUint16(BmpFileHeader::kSignature);
    out.writeUint32(static_cast<uint32_t>(entry.length()));
    out.writeUint32(0);
    out.writeUint32(0);
    InputBuffer headerBytes(out.getBytes());
    BmpFileHeader fileHeader(headerBytes);
    InputBuffer cursor = entry;
    auto bmp = std::make_unique<IcoBmpInfo>(cursor, fileHeader);
    if (bmp->headerSize != BmpInfo::kInfoHeaderSize && bmp->planes != 1) return std::nullopt;
    const int64_t pixelOffset = bmp->pixelOffset();
    if (pixelOffset > entry.length()) throw ImageException("Truncated BMP data");
    bmp->fileHeader.imageOffset = static_cast<int32_t>(pixelOffset);

    const IcoBmpInfo& h = *bmp;
    const int64_t width = h.width;
    const int64_t height = h.height();
    const uint32_t bits = h.bitsPerPixel;
    const bool bottomUp = h.readBottomUp();
    DibDecoder dib(entry, std::move(bmp), maxPixels);
    dib.limits = limits;
    std::optional<Image> image = dib.decodeFrame(0);
    if (!image || bits >= 32) return image;
    // The decode checked the size and depth, so these products cannot overflow.
    const int64_t colourRows = height * ((width * bits + 31) / 32 * 4);

    // The 1-bit mask follows the colour rows, in their vertical order: a set bit is transparent.
    const int64_t maskStride = (width + 31) / 32 * 4;
    const int64_t maskStart = entry.offset + pixelOffset + colourRows;
    if (height > 0 && maskStride > 0) {
        input_.check(maskStart, maskStride * height);
        if (maskStart + maskStride * height > entry.end) {
            throw std::out_of_range("icon mask runs past its entry");
        }
    }
    const uint8_t* mask = input_.bytes().data() + maskStart;
    uint8_t* pixels = image->data()->data();
    for (int64_t j = 0; j < height; ++j) {
        const int64_t y = bottomUp ? height - 1 - j : j;
        const uint8_t* row = mask + j * maskStride;
        for (int64_t x = 0; x < width; ++x) {
            if (row[x / 8] & (0x80 >> (x % 8))) pixels[(y * width + x) * 4 + 3] = 0;
        }
    }
    return image;
}

std::optional<Image> IcoDecoder::decodeContent(std::span<const uint8_t> bytes, std::optional<int>) {
    if (!startDecodeContent(bytes)) return std::nullopt;
    if (info->numImages == 1) return decodeFrameContent(0);
    PixelBudget budget(maxPixels, "Animation frames");
    std::optional<Image> result;
    for (int i = 0; i < info->numImages; ++i) {
        std::optional<Image> frame = decodeFrameContent(i);
        if (!frame) continue;
        budget.add(frame->width(), frame->height());
        if (!result) {
            frame->setFrameType(FrameType::sequence);
            result = std::move(frame);
        } else {
            result->addFrame(std::move(*frame));
        }
    }
    return result;
}

}  // namespace codec
