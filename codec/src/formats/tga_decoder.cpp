#include "formats/tga_decoder.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "formats/max_pixels.h"
#include "formats/tga/tga_pixels.h"
#include "image/row_writer.h"

namespace codec {

namespace {

constexpr int64_t kHeaderSize = 18;
constexpr int kPaletteSize = 256;
// Pixels of one run-length packet at most.
constexpr int64_t kMaxPacketPixels = 128;

// Descriptor bits: alpha bits per pixel, columns right to left, rows top down.
constexpr int kAlphaBits = 0x0F;
constexpr int kRightToLeft = 0x10;
constexpr int kTopDown = 0x20;

// The colour map from entry `first` on; entries past the palette are dropped.
std::shared_ptr<Palette> readColorMap(const TgaInfo& h, int channels) {
    auto palette = std::make_shared<PaletteUint8>(kPaletteSize, channels);
    const TgaPixelReader reader(h.colorMapDepth, channels, (h.flags & kAlphaBits) != 0);
    const std::vector<uint8_t>& map = *h.colorMap;
    const int64_t entryBytes = reader.bytesPerPixel();
    uint8_t rgba[4] = {0, 0, 0, 255};
    for (int64_t i = 0; (i + 1) * entryBytes <= static_cast<int64_t>(map.size()); ++i) {
        const int64_t index = h.colorMapOrigin + i;
        if (index >= kPaletteSize) break;
        reader.convert(map.data() + i * entryBytes, rgba);
        for (int c = 0; c < channels; ++c) palette->set(index, c, rgba[c]);
    }
    return palette;
}

}  // namespace

bool TgaDecoder::isValidContent(std::span<const uint8_t> bytes) {
    info = TgaInfo();
    InputBuffer input(bytes);
    info->read(input);
    return info->isValid();
}

const TgaInfo* TgaDecoder::startDecodeContent(std::span<const uint8_t> bytes) {
    info = TgaInfo();
    input_ = InputBuffer(bytes);
    InputBuffer header = input_.readBytes(kHeaderSize);
    info->read(header);
    if (!info->isValid() || info->width == 0 || info->height == 0) return nullptr;
    input_.skip(info->idLength);
    if (info->hasColorMap()) {
        const int64_t length = int64_t{info->colorMapLength} * (info->colorMapDepth / 8);
        const InputBuffer map = input_.readBytes(std::max<int64_t>(0, length));
        const std::span<const uint8_t> part =
            map.length() > 0 ? map.toUint8List() : std::span<const uint8_t>();
        info->colorMap.emplace(part.begin(), part.end());
    }
    info->imageOffset = input_.offset;
    return &*info;
}

std::optional<Image> TgaDecoder::decodeFrameContent(int) {
    if (!info) return std::nullopt;
    const TgaInfo& h = *info;
    checkPixels(h.width, h.height, maxPixels);
    const bool rle = h.imageType == TgaImageType::rgbRle || h.imageType == TgaImageType::paletteRle;
    if (!rle && h.imageType != TgaImageType::rgb && h.imageType != TgaImageType::palette) {
        return std::nullopt;
    }
    const bool mapped = h.hasColorMap();
    if (!h.colorMap && mapped) return std::nullopt;

    // Alpha comes from 32-bit values, and from the attribute bit of 16-bit values where the
    // descriptor declares alpha bits.
    const bool attributeAlpha = (h.flags & kAlphaBits) != 0;
    auto hasAlpha = [&](int depth) { return depth == 32 || (depth == 16 && attributeAlpha); };
    ImageOptions options;
    int outChannels = 3;
    if (mapped) {
        options.palette = readColorMap(h, hasAlpha(h.colorMapDepth) ? 4 : 3);
        outChannels = 1;
    } else {
        options.numChannels = hasAlpha(h.pixelDepth) ? 4 : 3;
        outChannels = options.numChannels;
    }
    const TgaPixelReader reader(h.pixelDepth, outChannels, attributeAlpha);
    const std::span<const uint8_t> data =
        input_.bytes().subspan(0, static_cast<size_t>(input_.end));
    // Before the image is made, the data must be able to cover it: uncompressed, every row in
    // full; run-length, at least one run packet (a header byte and one value) for each
    // kMaxPacketPixels pixels. Run-length data that could cover the image and does not is
    // decoded as far as it goes.
    const int64_t bpp = reader.bytesPerPixel();
    const int64_t area = int64_t{h.width} * h.height;  // 16-bit sides: no overflow
    const int64_t needed =
        rle ? (area + kMaxPacketPixels - 1) / kMaxPacketPixels * (1 + bpp) : area * bpp;
    if (info->imageOffset > static_cast<int64_t>(data.size()) ||
        static_cast<int64_t>(data.size()) - info->imageOffset < needed) {
        throw std::out_of_range("TGA pixel data ends before the last row");
    }
    Image image(h.width, h.height, options);

    const int64_t width = h.width;
    const int64_t height = h.height;
    const bool topDown = (h.flags & kTopDown) != 0;
    const bool rightToLeft = (h.flags & kRightToLeft) != 0;
    const RowPlacement placement{.x0 = rightToLeft ? width - 1 : 0,
                                 .dx = rightToLeft ? -1 : 1,
                                 .y0 = topDown ? 0 : height - 1,
                                 .dy = topDown ? 1 : -1};
    RowWriter writer(*image.data(), {.bitDepth = 8, .channels = outChannels});
    const int64_t rowBytes = width * outChannels;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));

    if (rle) {
        // Row by row into the image: the rows after the data's end stay 0 as made.
        TgaRlePackets packets(data, info->imageOffset, reader, outChannels);
        for (int64_t j = 0; j < height; ++j) {
            const int64_t n = packets.read(row.data(), width);
            if (n == 0) break;
            std::fill(row.begin() + n * outChannels, row.end(), 0);
            writer.write(row.data(), j, width, placement);
            if (n < width) break;
        }
        return image;
    }

    for (int64_t j = 0; j < height; ++j) {
        const uint8_t* src = data.data() + info->imageOffset + j * width * bpp;
        for (int64_t x = 0; x < width; ++x) {
            reader.convert(src + x * bpp, row.data() + x * outChannels);
        }
        writer.write(row.data(), j, width, placement);
    }
    return image;
}

std::optional<Image> TgaDecoder::decodeContent(std::span<const uint8_t> bytes, std::optional<int>) {
    if (!startDecodeContent(bytes)) return std::nullopt;
    return decodeFrameContent(0);
}

}  // namespace codec
