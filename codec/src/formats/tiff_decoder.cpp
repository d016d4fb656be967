#include "formats/tiff_decoder.h"

#include <algorithm>
#include <set>
#include <string>

#include "formats/guard_decode.h"
#include "formats/max_pixels.h"
#include "formats/tiff/tiff_exif.h"

namespace codec {

namespace {

constexpr int kMaxDirectories = 1024;
// Samples of a page or tile, as many as the largest page of four channels the pixel limit
// lets through: a few bytes that claim thousands of samples per pixel allocate no more.
constexpr int64_t kMaxSamplesPerLimitPixel = 4;

}  // namespace

void TiffDecoder::checkSamples(int64_t width, int64_t height, int64_t samples) const {
    if (maxPixels < 1) return;
    const int64_t perRow = std::max<int64_t>(samples, 1);
    const int64_t limit = maxPixels * kMaxSamplesPerLimitPixel;
    if (width > 0 && height > 0 && (perRow > limit / width || width * perRow > limit / height)) {
        throw ImageException("Image samples " + std::to_string(width) + "x" +
                             std::to_string(height) + "x" + std::to_string(samples) +
                             " exceed the maximum of " + std::to_string(limit) + " samples");
    }
}

std::optional<TiffInfo> TiffDecoder::readHeader(InputBuffer& input, bool firstImageOnly) {
    if (input.length() < 8) return std::nullopt;
    const uint32_t order = input.readUint16();
    if (order == 0x4949) {
        input.bigEndian = false;
    } else if (order == 0x4D4D) {
        input.bigEndian = true;
    } else {
        return std::nullopt;
    }
    TiffInfo info;
    info.signature = static_cast<int>(input.readUint16());
    if (info.signature != 42) return std::nullopt;
    int64_t offset = input.readUint32();
    InputBuffer reader = InputBuffer::from(input);
    reader.offset = offset;
    std::set<int64_t> visited;
    while (offset != 0 && offset < input.end && info.images.size() < kMaxDirectories) {
        if (!visited.insert(offset).second) break;
        try {
            TiffImage image(reader);
            if (image.width == 0 || image.height == 0) break;
            info.images.push_back(std::move(image));
        } catch (...) {
            break;  // an unreadable directory ends the chain and is dropped
        }
        if (firstImageOnly) break;
        // A next-directory offset cut off by the end of the file ends the chain.
        if (reader.offset < 0 || reader.offset > reader.listLength() - 4) break;
        offset = reader.readUint32();
        if (offset != 0) reader.offset = offset;
    }
    if (info.images.empty()) return std::nullopt;
    return info;
}

bool TiffDecoder::isValidContent(std::span<const uint8_t> bytes) {
    InputBuffer input(bytes);
    return readHeader(input, true).has_value();
}

std::optional<Image> TiffDecoder::decode(std::span<const uint8_t> bytes, std::optional<int>) {
    return guardDecode([&]() -> std::optional<Image> {
        input_ = InputBuffer(bytes);
        info_ = readHeader(input_);
        if (!info_) return std::nullopt;
        PixelBudget budget(maxPixels, "Animation frames");
        for (const TiffImage& page : info_->images) budget.add(page.width, page.height);
        std::optional<Image> first = decodeFrame(0);
        if (!first) return std::nullopt;
        first->setExif(tiffExif(bytes));
        first->setFrameType(FrameType::page);
        for (int i = 1; i < static_cast<int>(info_->images.size()); ++i) {
            std::optional<Image> page = decodeFrame(i);
            if (!page) return std::nullopt;
            page->setFrameType(FrameType::page);
            first->addFrame(std::move(*page));
        }
        return first;
    });
}

std::optional<Image> TiffDecoder::decodeFrame(int frame) {
    return guardDecode([&]() -> std::optional<Image> {
        if (!info_ || frame < 0 || frame >= static_cast<int>(info_->images.size())) {
            return std::nullopt;
        }
        TiffImage& page = info_->images[static_cast<size_t>(frame)];
        checkPixels(page.width, page.height, maxPixels);
        checkPixels(page.tileWidth, page.tileHeight, maxPixels);
        checkSamples(page.width, page.height, page.outputChannels);
        checkSamples(page.tileWidth, page.tileHeight, page.samplesPerPixel);
        return page.decode(input_);
    });
}

}  // namespace codec
