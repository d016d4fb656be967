#include "formats/exr/exr_image.h"

#include <algorithm>

#include "util/image_exception.h"
#include "util/saturating_math.h"

namespace codec {

namespace {

// B44 blocks are never decoded, stored ones included: such a part fails at its first block.
bool decodesBlocks(const ExrPart& part) {
    return part.compression != ExrCompressorType::b44 &&
           part.compression != ExrCompressorType::b44a;
}

// The bytes of one block or tile: a block whose stored size is not below its uncompressed size
// was written as it is (the format stores tiny and noisy blocks that way).
template <typename Expand>
std::span<const uint8_t> blockBytes(const ExrPart& part, InputBuffer& data, int64_t unpacked,
                                    Expand&& expand) {
    if (part.compressor && (data.length() < unpacked || !decodesBlocks(part))) return expand();
    return data.toUint8List();
}

// Stores a tile's rows; a tile whose bytes end early leaves its remaining rows 0.
void readTileRows(ExrPart& part, std::span<const uint8_t> bytes, int64_t x0, int64_t y0, int64_t w,
                  int64_t h) {
    const auto length = static_cast<int64_t>(bytes.size());
    int64_t pos = 0;
    for (int64_t r = 0; r < h; ++r) {
        for (size_t c = 0; c < part.channels.size(); ++c) {
            const ExrChannel& channel = part.channels[c];
            if (!part.sampledRow(channel, y0 + r)) continue;
            const int64_t count =
                InternalExrCompressor::numSamples(channel.xSampling, x0, x0 + w - 1);
            if (pos + count * channel.dataSize > length) return;
            const int64_t first = (x0 + channel.xSampling - 1) / channel.xSampling;
            part.storeSamples(c, y0 + r, first * channel.xSampling, channel.xSampling,
                              bytes.data() + pos, count);
            pos += count * channel.dataSize;
        }
    }
}

}  // namespace

bool ExrImage::isValidFile(std::span<const uint8_t> bytes) {
    if (bytes.size() < 8) return false;
    InputBuffer input(bytes);
    if (input.readUint32() != kMagic) return false;
    if (input.readByte() != 2) return false;
    const uint32_t flags = input.readUint24();
    return (flags & ~(kTiledFlag | kLongNamesFlag)) == 0;
}

ExrImage::ExrImage(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
    InputBuffer input(bytes);
    if (input.readUint32() != kMagic) throw ImageException("File is not an OpenEXR image file.");
    version = input.readByte();
    if (version != 2) {
        throw ImageException("Cannot read version " + std::to_string(version) + " image files.");
    }
    flags = input.readUint24();
    if ((flags & ~(kTiledFlag | kLongNamesFlag)) != 0) {
        throw ImageException(
            "The file format version number's flag field contains unrecognized flags.");
    }
    auto part =
        std::make_unique<InternalExrPart>((flags & kTiledFlag) != 0, input, limits.maxPixels);
    if (part->width <= 0) throw ImageException("Error reading image header");
    part->checkImage(limits);
    if (part->compression != ExrCompressorType::none) {
        // The compressor's buffers hold one tile or block.
        checkBytes(part->tiled ? saturatedProduct(part->maxBytesPerTileLine, *part->tileHeight)
                               : saturatedProduct(part->largestLineSize, part->linesInBuffer),
                   limits.maxBufferBytes, "EXR block");
        if (part->tiled) {
            part->compressor =
                ExrCompressor::create(part->compression, *part, part->maxBytesPerTileLine,
                                      static_cast<int>(*part->tileHeight));
        } else {
            part->compressor =
                ExrCompressor::create(part->compression, *part, part->largestLineSize);
        }
    }
    part->readOffsets(input);
    part->checkBlocks(input);
    part->makeImage();
    parts.push_back(std::move(part));
    readImage(input);
}

void ExrImage::readImage(InputBuffer& input) {
    InternalExrPart& part = *parts[0];
    width = std::max(width, part.width);
    height = std::max(height, part.height);
    if (part.tiled) {
        readTiledPart(part, input);
    } else {
        readScanlinePart(part, input);
    }
    part.finishColor();
}

// Each block names its first row; its lines are read from the line starts of the layout, each
// channel on the rows of its sampling with its own number of samples. A block whose bytes end
// early leaves its remaining lines 0.
void ExrImage::readScanlinePart(InternalExrPart& part, InputBuffer& input) {
    InputBuffer reader = InputBuffer::from(input);
    for (uint64_t position : part.offsets[0]) {
        reader.offset = static_cast<int64_t>(std::min<uint64_t>(position, INT64_MAX));
        const int64_t firstRow = int64_t{reader.readInt32()} - part.top();
        const int32_t size = reader.readInt32();
        if (firstRow < 0 || firstRow >= part.height || firstRow % part.linesInBuffer != 0) {
            throw ImageException("EXR block outside the data window");
        }
        InputBuffer data = reader.readBytes(size);
        const int64_t lines = std::min<int64_t>(part.linesInBuffer, part.height - firstRow);
        const int64_t unpacked = part.blockBytes(firstRow);
        const std::span<const uint8_t> bytes = blockBytes(part, data, unpacked, [&] {
            return part.compressor->uncompress(data, 0, static_cast<int>(firstRow));
        });
        const auto length = static_cast<int64_t>(bytes.size());
        for (int64_t j = 0; j < lines; ++j) {
            const int64_t row = firstRow + j;
            int64_t pos = part.offsetInLineBuffer[row];
            if (pos + part.bytesPerLine[row] > length) break;
            for (size_t c = 0; c < part.channels.size(); ++c) {
                const ExrChannel& channel = part.channels[c];
                if (!part.sampledRow(channel, row)) continue;
                const int64_t count = part.width / channel.xSampling;
                part.storeSamples(c, row, 0, channel.xSampling, bytes.data() + pos, count);
                pos += count * channel.dataSize;
            }
        }
    }
}

// Only the full-resolution tiles (the first table) are read; each tile's place comes from its
// own header.
void ExrImage::readTiledPart(InternalExrPart& part, InputBuffer& input) {
    InputBuffer reader = InputBuffer::from(input);
    const int64_t tw = *part.tileWidth;
    const int64_t th = *part.tileHeight;
    for (uint64_t position : part.offsets[0]) {
        reader.offset = static_cast<int64_t>(std::min<uint64_t>(position, INT64_MAX));
        const int64_t tx = reader.readUint32();
        const int64_t ty = reader.readUint32();
        reader.skip(8);  // the tile's levels
        const int64_t size = reader.readUint32();
        if (tx >= part.numXTiles[0] || ty >= part.numYTiles[0]) {
            throw ImageException("EXR tile outside the data window");
        }
        InputBuffer data = reader.readBytes(size);
        const int64_t x0 = tx * tw;
        const int64_t y0 = ty * th;
        const int64_t w = std::min(tw, part.width - x0);
        const int64_t h = std::min(th, part.height - y0);
        const int64_t unpacked = part.tileBytes(x0, y0);
        const std::span<const uint8_t> bytes = blockBytes(part, data, unpacked, [&] {
            return part.compressor->uncompress(data, static_cast<int>(x0), static_cast<int>(y0),
                                               static_cast<int>(tw), static_cast<int>(th));
        });
        readTileRows(part, bytes, x0, y0, w, h);
    }
}

}  // namespace codec
