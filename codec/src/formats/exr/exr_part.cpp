/*
 * Turns the header of an EXR part into a layout, checks it against the file and the limits, and
 * then takes in decoded samples. The constructor reads the attributes, decides where each channel
 * goes and sizes the line or tile tables. ExrImage next calls checkImage, readOffsets, checkBlocks
 * and makeImage in that order, so that bad sizes and positions throw before the image is
 * allocated. storeSamples then writes runs of samples through target_ and planes_, which are both
 * indexed by a channel's place in the file. finishColor comes last, because it needs complete
 * luminance and chroma planes.
 */
#include "formats/exr/exr_part.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "formats/exr/exr_luma_chroma.h"
#include "formats/max_pixels.h"
#include "util/float16.h"
#include "util/image_exception.h"

namespace codec {

namespace {

// A sampling read from the file must be positive: it divides every line and row.
int64_t readSampling(InputBuffer& input) {
    // Read unsigned and widened to int64_t, so a value with its top bit set stays a large positive
    // divisor instead of turning negative.
    const uint32_t s = input.readUint32();
    if (s == 0) throw std::invalid_argument("EXR channel sampling of 0");
    return s;
}

// Built byte by byte, so the result depends neither on the host's byte order nor on the alignment
// of p; samples may start at any byte of a block.
uint16_t loadLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t loadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The slow path of storeSamples, for channels whose type differs from the storage's. A double
// holds each uint32, half and float value exactly.
double sampleValue(ExrChannelType type, const uint8_t* p) {
    switch (type) {
        case ExrChannelType::uint:
            return loadLe32(p);
        case ExrChannelType::half:
            return Float16::halfValue(loadLe16(p));
        case ExrChannelType::float32:
            return std::bit_cast<float>(loadLe32(p));
    }
    return 0;
}

bool isLumaChromaName(const std::string& name) {
    return name == "Y" || name == "RY" || name == "BY";
}

// Besides choosing the storage, this pairing decides in storeSamples whether a channel's bits can
// be copied without conversion.
Format formatOf(ExrChannelType type) {
    switch (type) {
        case ExrChannelType::uint:
            return Format::uint32;
        case ExrChannelType::half:
            return Format::float16;
        case ExrChannelType::float32:
            return Format::float32;
    }
    return Format::float16;
}

// Copies samples whose stored type is the storage's own: their bits go in unchanged.
template <typename T>
void copySamples(T* dst, int64_t step, const uint8_t* src, int64_t count) {
    // The source is packed while the destination advances by step elements: with step 4, samples
    // 0, 1 and 2 go to dst[0], dst[4] and dst[8]. The 4-byte case serves uint32 and float32 alike,
    // as bits are moved and no number is converted.
    const auto copy = [&](int64_t i) {
        if constexpr (sizeof(T) == 2) {
            dst[i * step] = loadLe16(src + 2 * i);
        } else {
            const uint32_t bits = loadLe32(src + 4 * i);
            std::memcpy(dst + i * step, &bits, 4);
        }
    };
    // Four at a time: the compiler does not unroll the loop by itself.
    int64_t i = 0;
    for (; i + 4 <= count; i += 4) {
        copy(i);
        copy(i + 1);
        copy(i + 2);
        copy(i + 3);
    }
    for (; i < count; ++i) copy(i);
}

// floor(log2 v) with rounding mode 0, else ceil(log2 v); 0 for v <= 1.
int roundLog2(int64_t v, int roundingMode) {
    // For v = 5 there are 61 leading zeros, so the floor is 63 - 61 = 2 and the ceiling 3. For v =
    // 8, v & (v - 1) is 0 and both modes give 3.
    if (v <= 1) return 0;
    const int floorLog = 63 - std::countl_zero(static_cast<uint64_t>(v));
    if (roundingMode == 0) return floorLog;
    return (v & (v - 1)) == 0 ? floorLog : floorLog + 1;
}

// Both ends are inclusive. A size of 5 at level 1 gives 5 / 2 = 2, or 3 with rounding mode 1
// because 2 * 2 < 5. The result is at least 1, so a long, narrow image keeps one pixel on its
// short side at the small levels.
int64_t levelSize(int64_t min, int64_t max, int level, int roundingMode) {
    if (level < 0) throw ImageException("Argument not in valid range.");
    const int64_t size = max - min + 1;
    const int64_t divisor = int64_t{1} << level;
    int64_t s = size / divisor;
    if (roundingMode == 1 && s * divisor < size) s += 1;
    return std::max<int64_t>(s, 1);
}

// Needs a >= 0 and b > 0: 100 lines in blocks of 16 give 115 / 16 = 7 blocks.
int64_t ceilDiv(int64_t a, int64_t b) {
    return (a + b - 1) / b;
}

}  // namespace

// Rows are counted from the data window's top, but the sampling from the file's origin. With top
// -3 and sampling 2, row 0 gives -1 and is skipped, while row 1 gives 0 and is stored. The
// remainder may be negative, which does no harm as it is compared with 0 alone.
bool ExrPart::sampledRow(const ExrChannel& channel, int64_t row) const {
    const int64_t r = (static_cast<int64_t>(top()) + row) % channel.ySampling;
    return r == 0;
}

// Writes count packed samples of channel c into row y, at columns x0, x0 + xStep and so on.
// makeImage must have run, since it creates both the framebuffer and the planes.
void ExrPart::storeSamples(size_t c, int64_t y, int64_t x0, int64_t xStep, const uint8_t* src,
                           int64_t count) {
    const int target = target_[c];
    if (target == kDropped || count <= 0) return;
    // An extra channel has a plane of its own with a single channel, hence index 0 there; a colour
    // channel shares the interleaved framebuffer.
    ImageData& data = target == kExtra ? *planes_[c] : *framebuffer->data();
    const int nc = data.numChannels();
    const int k = target == kExtra ? 0 : target;
    const ExrChannelType type = channels[c].dataType;
    // An index in elements, not bytes. In a 10 pixel wide RGB image, row 2, column 0, channel 1
    // gives (20 + 0) * 3 + 1 = 61, and with xStep 1 the next sample goes to 64.
    const int64_t first = (y * data.width() + x0) * nc + k;
    const int64_t step = xStep * nc;
    // The caller keeps every sample inside the data window, so the last one lies in storage.
    if (data.format() == formatOf(type)) {
        if (type == ExrChannelType::half) {
            copySamples(data.dataAs<uint16_t>() + first, step, src, count);
        } else {
            copySamples(data.dataAs<uint32_t>() + first, step, src, count);
        }
        return;
    }
    // Reached when the colour channels have mixed types, such as a half R in an image whose format
    // came from a float32 B, or when repeated extra channels differ in type. One Pixel is reused
    // for the whole run.
    Pixel pixel = data.getPixel(0, 0);
    const int size = channels[c].dataSize;
    for (int64_t i = 0; i < count; ++i) {
        data.getPixel(x0 + i * xStep, y, pixel).set(k, sampleValue(type, src + i * size));
    }
}

// The attributes may come in any order, so whatever combines several of them (targets, lines,
// tiles) waits until the empty name that ends the list.
InternalExrPart::InternalExrPart(bool isTiled, InputBuffer& input, int64_t maxPixels) {
    tiled = isTiled;
    while (true) {
        const std::string name = input.readString();
        if (name.empty()) break;
        input.readString();  // the type name: attributes are known by name alone
        const int64_t size = input.readUint32();
        // A length that runs past the file is cut to what is left. The input then moves on by the
        // whole value, whatever readAttribute consumed, so the next attribute starts in the right
        // place.
        const int64_t available = std::max<int64_t>(0, input.listLength() - input.offset);
        InputBuffer value = input.subset(std::min(size, available));
        input.skip(value.length());
        attributes[name] = ExrAttribute{};
        readAttribute(name, value);
    }
    // Without a data window there is nothing to lay out; ExrImage throws on the zero width before
    // it uses any table.
    if (width == 0 && height == 0) return;
    checkPixels(width, height, maxPixels);
    assignTargets();
    // Each block or tile needs an 8-byte entry in the offset tables that follow the header, so the
    // remaining bytes bound how many there can be.
    const int64_t bytesAfterHeader = input.listLength() - input.offset;
    if (tiled) {
        layOutTiles(bytesAfterHeader, maxPixels);
    } else {
        layOutLines(bytesAfterHeader);
    }
}

// Interprets the attributes the decoder uses; other names are left as bare entries in attributes.
void InternalExrPart::readAttribute(const std::string& name, InputBuffer& value) {
    if (name == "channels") {
        readChannels(value);
    } else if (name == "chromaticities") {
        std::array<float, 8> c{};
        for (float& f : c) f = std::bit_cast<float>(value.readUint32());
        chromaticities = c;
    } else if (name == "compression") {
        const uint8_t code = value.readByte();
        if (code > 7) throw std::invalid_argument("EXR compression " + std::to_string(code));
        compression = static_cast<ExrCompressorType>(code);
    } else if (name == "dataWindow") {
        // The order is left, top, right, bottom with inclusive ends, hence the + 1: 0 to 1919 is
        // 1920 wide. The sums are made in 64 bits because the full int range spans 2^32 columns.
        for (int& v : dataWindow) v = value.readInt32();
        width = 0;
        height = 0;
        const int64_t w = int64_t{dataWindow[2]} - dataWindow[0] + 1;
        const int64_t h = int64_t{dataWindow[3]} - dataWindow[1] + 1;
        // Sides outside the int range are refused here, before anything is sized by them.
        if (w != 0 || h != 0) checkPixels(w, h, 0);
        if (w > INT32_MAX || h > INT32_MAX) checkPixels(w, h, INT32_MAX);
        width = static_cast<int>(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX));
        height = static_cast<int>(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX));
    } else if (name == "tiles") {
        tileWidth = value.readUint32();
        tileHeight = value.readUint32();
        // The low four bits are the level mode and the high four the rounding mode: 0x12 gives
        // level mode 2 and rounding mode 1.
        const uint8_t mode = value.readByte();
        tileLevelMode = mode & 15;
        tileRoundingMode = (mode >> 4) & 15;
    } else if (name == "type") {
        // The text ends at a zero byte or at the end of the value, whichever comes first. Deep
        // parts are refused because their pixels hold varying numbers of samples, which this
        // layout cannot describe.
        std::string type;
        while (!value.atEnd()) {
            const char ch = static_cast<char>(value.readByte());
            if (ch == 0) break;
            type += ch;
        }
        if (type == "deepscanline" || type == "deeptile") {
            throw ImageException("EXR Invalid type: " + type);
        }
    }
}

void InternalExrPart::readChannels(InputBuffer& value) {
    while (true) {
        std::string name = value.readString();
        if (name.empty()) break;
        const uint32_t type = value.readUint32();
        value.skip(4);  // the linear flag and three reserved bytes
        const int64_t xs = readSampling(value);
        const int64_t ys = readSampling(value);
        ExrChannel& channel = channels.emplace_back(std::move(name), type, xs, ys);
        if (channel.isColorChannel) {
            ++numColorChannels;
            // Overwritten by each colour channel, so the last one in the file sets the format of
            // the whole image.
            format_ = formatOf(channel.dataType);
        } else {
            // Repeated names share one entry, and so one plane in makeImage, with the type of the
            // last of them.
            auto it = std::find_if(extras_.begin(), extras_.end(),
                                   [&](const ExtraChannel& e) { return e.name == channel.name; });
            if (it == extras_.end()) {
                extras_.push_back({channel.name, channel.dataType});
            } else {
                it->type = channel.dataType;
            }
        }
    }
}

// Which channels become the image's colour: R, G, B and A; without any of R, G and B, a
// luminance channel Y (a grey image, or with chroma channels RY and BY a colour one, made RGB
// once read); else the R, G and B of the first layer that has all three ("Combined.R", ...).
// Nothing else can be shown, so a part without any of them fails.
void InternalExrPart::assignTargets() {
    const auto find = [&](const std::string& name) -> int {
        for (size_t c = 0; c < channels.size(); ++c) {
            if (channels[c].name == name) return static_cast<int>(c);
        }
        return -1;
    };
    const auto has = [&](const std::string& name) { return find(name) >= 0; };
    // A target of 0 or more is a channel of the image, kExtra means a plane of its own, and
    // kDropped makes storeSamples ignore the samples.
    target_.assign(channels.size(), kExtra);
    // Claims each channel of that name for the image and removes its extra entry, so that
    // checkImage does not count, nor makeImage allocate, a plane for it.
    const auto take = [&](const std::string& name, int target) {
        for (size_t c = 0; c < channels.size(); ++c) {
            if (channels[c].name == name) target_[c] = target;
        }
        std::erase_if(extras_, [&](const ExtraChannel& e) { return e.name == name; });
    };
    // As with R, G, B and A, the last of the taken channels in file order decides the format.
    const auto formatFromTaken = [&] {
        for (size_t c = 0; c < channels.size(); ++c) {
            if (target_[c] >= 0) format_ = formatOf(channels[c].dataType);
        }
    };
    if (has("R") || has("G") || has("B")) {
        for (size_t c = 0; c < channels.size(); ++c) {
            if (!channels[c].isColorChannel) continue;
            const int index = static_cast<int>(channels[c].nameType);
            // numColorChannels is the number of channels per pixel, so an index at or above it
            // would write into a neighbouring pixel.
            target_[c] = index < numColorChannels ? index : kDropped;
        }
        return;
    }
    if (has("Y")) {
        lumaChroma_ = has("RY") && has("BY");
        if (!lumaChroma_) {
            // readChannels counted just the channels it took for colour, so the number is set anew
            // here: grey, or grey with alpha.
            numColorChannels = has("A") ? 2 : 1;
            take("Y", 0);
            if (has("A")) take("A", 1);
            formatFromTaken();
            return;
        }
        // Y, RY and BY are read as extra planes (the chroma ones usually subsampled) and turned
        // into R, G and B afterwards.
        numColorChannels = has("A") ? 4 : 3;
        // Y, RY and BY keep the target kExtra, which gives each a plane for finishColor to read.
        // Alpha goes straight to channel 3, which the conversion to RGB leaves alone.
        format_ = formatOf(channels[static_cast<size_t>(find("Y"))].dataType);
        for (size_t c = 0; c < channels.size(); ++c) {
            if (channels[c].name == "A") target_[c] = 3;
        }
        return;
    }
    for (const ExrChannel& channel : channels) {
        const std::string& name = channel.name;
        if (name.size() < 3 || name.compare(name.size() - 2, 2, ".R") != 0) continue;
        // Keeps the dot: "Combined.R" gives "Combined.", to which G, B and A are appended. A layer
        // lacking G or B is passed over and the search goes on.
        const std::string layer = name.substr(0, name.size() - 1);
        if (!has(layer + "G") || !has(layer + "B")) continue;
        const bool alpha = has(layer + "A");
        numColorChannels = alpha ? 4 : 3;
        for (size_t c = 0; c < channels.size(); ++c) {
            // Colour channels have no entry in extras_, so with the target kExtra this one would
            // get no plane and storeSamples would dereference a null pointer.
            if (channels[c].isColorChannel) target_[c] = kDropped;  // a lone A
        }
        take(layer + "R", 0);
        take(layer + "G", 1);
        take(layer + "B", 2);
        if (alpha) take(layer + "A", 3);
        formatFromTaken();
        return;
    }
    throw ImageException(
        "EXR image without colour channels: no R, G, B or Y, and no layer with R, G and B");
}

void InternalExrPart::layOutLines(int64_t bytesAfterHeader) {
    linesInBuffer =
        compression == ExrCompressorType::none ? 1 : ExrCompressor::linesPerBlock(compression);
    const int64_t blocks = ceilDiv(height, linesInBuffer);
    // The table is checked against the file before any table of the part is sized.
    if (bytesAfterHeader < 8 * blocks) throw ImageException("Truncated EXR data");
    // The entry past the last row stays 0. It lets the offset loop below run to j == height, and
    // the search for the longest line leaves it out.
    bytesPerLine.assign(static_cast<size_t>(height) + 1, 0);
    for (const ExrChannel& channel : channels) {
        const int64_t lineSize = channel.dataSize * int64_t{width} / channel.xSampling;
        for (int j = 0; j < height; ++j) {
            if (sampledRow(channel, j)) bytesPerLine[j] += lineSize;
        }
    }
    largestLineSize = *std::max_element(bytesPerLine.begin(), bytesPerLine.end() - 1);
    offsetInLineBuffer.assign(static_cast<size_t>(height) + 1, 0);
    int64_t offset = 0;
    for (int j = 0; j <= height; ++j) {
        // Offsets restart with each block, as they are positions in that block's unpacked bytes.
        // With 16 lines per block of 100 bytes each, row 16 is at 0 and row 17 at 100.
        if (j % linesInBuffer == 0) offset = 0;
        offsetInLineBuffer[j] = offset;
        offset += bytesPerLine[j];
    }
    offsets.assign(1, std::vector<uint64_t>(static_cast<size_t>(blocks)));
}

void InternalExrPart::layOutTiles(int64_t bytesAfterHeader, int64_t maxPixels) {
    // A part flagged as tiled but without a "tiles" attribute gets size 0 here and fails the check
    // below instead of reading an empty optional.
    const int64_t tw = tileWidth.value_or(0);
    const int64_t th = tileHeight.value_or(0);
    if (tw < 1 || th < 1) throw ImageException("Invalid EXR tile size");
    checkPixels(tw, th, maxPixels);
    const int rounding = tileRoundingMode.value_or(0);
    switch (tileLevelMode.value_or(0)) {
        case 0:
            numXLevels = numYLevels = 1;
            break;
        case 1:
            // The longer side sets the number of levels: for 1000 x 600 rounded down, log2 gives
            // 9, so there are 10 levels counting the full-size one.
            numXLevels = numYLevels = roundLog2(std::max(width, height), rounding) + 1;
            break;
        case 2:
            numXLevels = roundLog2(width, rounding) + 1;
            numYLevels = roundLog2(height, rounding) + 1;
            break;
        default:
            throw ImageException("Unknown LevelMode format.");
    }
    if (tileLevelMode != 2) numYLevels = 1;
    numXTiles.resize(numXLevels);
    numYTiles.resize(numYLevels);
    for (int l = 0; l < numXLevels; ++l) {
        // A width of 100 in tiles of 32 needs 4 tiles at level 0, the last one 4 pixels wide.
        numXTiles[l] = ceilDiv(levelSize(left(), right(), l, rounding), tw);
    }
    for (int l = 0; l < numYLevels; ++l) {
        numYTiles[l] = ceilDiv(levelSize(top(), bottom(), l, rounding), th);
    }
    bytesPerPixel = 0;
    for (const ExrChannel& channel : channels) bytesPerPixel += channel.dataSize;
    // Counts subsampled channels at full resolution, which makes this an upper bound; ExrImage
    // sizes the compressor by it.
    maxBytesPerTileLine = bytesPerPixel * tw;
    int64_t count = 0;
    for (int ly = 0; ly < numYLevels; ++ly) {
        for (int lx = 0; lx < numXLevels; ++lx) count += numXTiles[lx] * numYTiles[ly];
    }
    if (bytesAfterHeader < 8 * count) throw ImageException("Truncated EXR data");
    offsets.clear();
    for (int ly = 0; ly < numYLevels; ++ly) {
        for (int lx = 0; lx < numXLevels; ++lx) {
            // Level 0 on both axes comes first, so offsets[0] is the full-resolution table that
            // checkBlocks and readTiledPart use.
            offsets.emplace_back(static_cast<size_t>(numXTiles[lx] * numYTiles[ly]));
        }
    }
}

// Every extra channel and every colour channel beyond four adds a plane of the data window's
// size; together they stay within the pixel limit, so a header cannot make the decoder
// allocate more than the limit allows.
void InternalExrPart::checkImage(const DecodeLimits& limits) const {
    PixelBudget budget(limits.maxPixels, "EXR channels");
    // The image itself counts first. With luminance and chroma the three source planes count on
    // top of the RGB image, since both exist until the conversion is done.
    budget.add(width, height);
    for (size_t i = 0; i < extras_.size() + std::max(0, numColorChannels - 4); ++i) {
        budget.add(width, height);
    }
    // A second limit, in bytes: the same number of pixels takes twice the memory in float32 as in
    // half.
    ByteBudget bytes("EXR channels", limits.maxImageBytes);
    bytes.add(imageStorageBytes(format_, width, height, numColorChannels));
    for (const ExtraChannel& extra : extras_) {
        bytes.add(imageStorageBytes(formatOf(extra.type), width, height, 1));
    }
}

void InternalExrPart::makeImage() {
    framebuffer.emplace(width, height,
                        ImageOptions{.format = format_, .numChannels = numColorChannels});
    // Indexed by file channel so that storeSamples can look a plane up directly. Channels that go
    // into the framebuffer or are dropped keep a null entry.
    planes_.assign(channels.size(), nullptr);
    for (const ExtraChannel& extra : extras_) {
        auto data = std::make_shared<ImageData>(formatOf(extra.type), width, height, 1);
        // Luminance and chroma become the colour channels and are not kept beside them.
        if (!lumaChroma_ || !isLumaChromaName(extra.name)) {
            framebuffer->setExtraChannel(extra.name, data);
        }
        // The plane is shared, not copied: samples stored through planes_ appear in the
        // framebuffer's extra channel too.
        for (size_t c = 0; c < channels.size(); ++c) {
            if (target_[c] == kExtra && channels[c].name == extra.name) planes_[c] = data;
        }
    }
}

// Runs once all blocks are stored. lumaChroma_ is set only when Y, RY and BY are all present, so
// the three plane pointers are filled by the loop. The planes stay owned by planes_ throughout.
void ExrPart::finishColor() {
    if (!lumaChroma_) return;
    ExrSampledPlane y, ry, by;
    for (size_t c = 0; c < channels.size(); ++c) {
        ExrSampledPlane* plane = channels[c].name == "Y"    ? &y
                                 : channels[c].name == "RY" ? &ry
                                 : channels[c].name == "BY" ? &by
                                                            : nullptr;
        if (!plane) continue;
        *plane = {planes_[c].get(), channels[c].xSampling, channels[c].ySampling};
    }
    exrLumaChromaToRgb(y, ry, by, top(), exrLuminanceWeights(chromaticities), *framebuffer->data());
}

// The last block may be shorter: with 100 rows in blocks of 16, the one at row 96 has 4 lines.
// readScanlinePart compares the stored size with this to tell whether a block was compressed.
int64_t InternalExrPart::blockBytes(int64_t firstRow) const {
    const int64_t lines = std::min<int64_t>(linesInBuffer, height - firstRow);
    int64_t bytes = 0;
    for (int64_t j = 0; j < lines; ++j) bytes += bytesPerLine[static_cast<size_t>(firstRow + j)];
    return bytes;
}

// Tiles are clipped at the right and bottom edges. The count must go through rows and channels
// just as readTileRows does, or stored and compressed tiles would be confused.
int64_t InternalExrPart::tileBytes(int64_t x0, int64_t y0) const {
    const int64_t w = std::min<int64_t>(*tileWidth, width - x0);
    const int64_t h = std::min<int64_t>(*tileHeight, height - y0);
    int64_t bytes = 0;
    for (int64_t r = 0; r < h; ++r) {
        for (const ExrChannel& channel : channels) {
            if (!sampledRow(channel, y0 + r)) continue;
            bytes += InternalExrCompressor::numSamples(channel.xSampling, x0, x0 + w - 1) *
                     channel.dataSize;
        }
    }
    return bytes;
}

void InternalExrPart::checkBlocks(const InputBuffer& input) const {
    // A separate reader, so the caller's position does not move.
    InputBuffer reader = InputBuffer::from(input);
    const int64_t fileBytes = reader.listLength();
    for (uint64_t position : offsets[0]) {
        // Clamped because a larger position would turn negative when cast; as it is, it simply
        // lies past the end of the file.
        reader.offset = static_cast<int64_t>(std::min<uint64_t>(position, INT64_MAX));
        int64_t unpacked = 0;
        int64_t size = 0;
        if (tiled) {
            const int64_t tx = reader.readUint32();
            const int64_t ty = reader.readUint32();
            reader.skip(8);
            size = reader.readUint32();
            if (tx >= numXTiles[0] || ty >= numYTiles[0]) {
                throw ImageException("EXR tile outside the data window");
            }
            unpacked = tileBytes(tx * *tileWidth, ty * *tileHeight);
        } else {
            const int64_t firstRow = int64_t{reader.readInt32()} - top();
            size = reader.readInt32();
            // Blocks must start on a multiple of linesInBuffer, because offsetInLineBuffer
            // restarts only there.
            if (firstRow < 0 || firstRow >= height || firstRow % linesInBuffer != 0) {
                throw ImageException("EXR block outside the data window");
            }
            unpacked = blockBytes(firstRow);
        }
        // A file cut short fails here rather than reading part of a block.
        if (size < 0) {
            throw ImageException(std::string(tiled ? "Invalid EXR tile" : "Invalid EXR block") +
                                 " size " + std::to_string(size));
        }
        // The offset now stands just after the block's own header, so the difference is what the
        // file has left for its data.
        if (size > fileBytes - reader.offset) {
            throw ImageException(std::string(tiled ? "EXR tile" : "EXR block") + " of " +
                                 std::to_string(size) + " bytes runs past the end of the file");
        }
        if (exrBlockReach(compression, size) < unpacked) {
            throw ImageException("EXR block of " + std::to_string(size) +
                                 " bytes too small for its " + std::to_string(unpacked) +
                                 " bytes of pixels");
        }
    }
}

// The input must stand right after the header. The tables are read in the order they were laid
// out, and their total size was already checked against the file.
void InternalExrPart::readOffsets(InputBuffer& input) {
    for (std::vector<uint64_t>& table : offsets) {
        for (uint64_t& entry : table) entry = static_cast<uint64_t>(input.readUint64());
    }
}

}  // namespace codec
