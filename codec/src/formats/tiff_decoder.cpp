#include "formats/tiff_decoder.h"

#include <new>
#include <set>
#include <string>

#include "formats/decode_limits.h"
#include "formats/max_pixels.h"
#include "formats/tiff/tiff_exif.h"
#include "util/saturating_math.h"

namespace codec {

std::optional<TiffInfo> TiffDecoder::readHeader(InputBuffer& input, bool firstImageOnly,
                                                int64_t maxDirectories) {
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
    while (offset != 0 && offset < input.end &&
           (maxDirectories < 1 || static_cast<int64_t>(info.images.size()) < maxDirectories)) {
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

std::optional<Image> TiffDecoder::decodeContent(std::span<const uint8_t> bytes,
                                                std::optional<int>) {
    input_ = InputBuffer(bytes);
    reversed_ = {};  // a copy of the last file is no copy of this one
    info_ = readHeader(input_, false, limits.maxDirectories);
    if (!info_) return std::nullopt;
    // Pages are taken while they fit the pixel and byte budgets and the rest are left out, as a
    // page that cannot be read is: a long document keeps its first pages, and only a first page
    // past a limit on its own fails the file.
    PixelBudget budget(maxPixels, "Animation frames");
    ByteBudget storage("TIFF pages", limits.maxImageBytes);
    const std::vector<TiffImage>& images = info_->images;
    budget.add(images[0].width, images[0].height);
    storage.add(images[0].storageBytes());
    size_t pages = 1;
    for (; pages < images.size(); ++pages) {
        const TiffImage& page = images[pages];
        if (saturatedProduct(page.width, page.height) > budget.remaining() ||
            page.storageBytes() > storage.remaining()) {
            break;
        }
        budget.add(page.width, page.height);
        storage.add(page.storageBytes());
    }
    std::optional<Image> first = decodeFrameContent(0);
    if (!first) return std::nullopt;
    first->setExif(tiffExif(bytes, limits.exif));
    first->setFrameType(FrameType::page);
    for (int i = 1; i < static_cast<int>(pages); ++i) {
        // A later page that cannot be read (a thumbnail without strips, say) is left out, as a
        // damaged later frame is in other formats; only the first page decides the file.
        std::optional<Image> page;
        try {
            page = decodeFrameContent(i);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            continue;
        }
        if (!page) continue;
        page->setFrameType(FrameType::page);
        first->addFrame(std::move(*page));
    }
    return first;
}

std::optional<Image> TiffDecoder::decodeFrameContent(int frame) {
    if (!info_ || frame < 0 || frame >= static_cast<int>(info_->images.size())) {
        return std::nullopt;
    }
    TiffImage& page = info_->images[static_cast<size_t>(frame)];
    checkPixels(page.width, page.height, maxPixels);
    checkPixels(page.tileWidth, page.tileHeight, maxPixels);
    checkBytes(page.storageBytes(), limits.maxImageBytes, "TIFF page");
    checkBytes(page.tileBufferBytes(), limits.maxBufferBytes, "TIFF tile");
    return page.decode(input_, limits, &reversed_);
}

}  // namespace codec
