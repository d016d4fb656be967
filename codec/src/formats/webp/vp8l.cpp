/*
 * Decodes a VP8L stream in two stages: first the transforms, colour cache size and prefix codes,
 * then the pixels. The stream header recurses, as transform data and the code-group map are
 * themselves small images read by the same functions through the same members. Main pixels collect
 * in one buffer that back-references read from, while finished rows are copied out in bands, run
 * through the inverse transforms and written to an image or alpha plane. lastPixel_ and lastRow_
 * record how far decoding and output have come, so the alpha plane can be decoded in several
 * calls. The stream header must be read before the buffers are allocated.
 */
#include "formats/webp/vp8l.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "exif/exif_data.h"
#include "formats/webp/vp8l_rgba.h"
#include "image/icc_profile.h"
#include "util/image_exception.h"

namespace codec {
namespace {

constexpr int headerSignature = 0x2F;
// The most rows transformed in one go; it sizes the output cache and sets the rows at which the
// pixel loop hands over output.
constexpr int numArgbCacheRows = 16;
constexpr int maxHtreeGroupsBeforeRenumbering = 1000;

// (dx, dy) of distance codes 1 to 120: the pixel dx to the left and dy rows up.
constexpr std::array<std::array<int8_t, 2>, 120> distanceMap = {
    {{0, 1},  {1, 0},  {1, 1},  {-1, 1}, {0, 2},  {2, 0},  {1, 2},  {-1, 2}, {2, 1},  {-2, 1},
     {2, 2},  {-2, 2}, {0, 3},  {3, 0},  {1, 3},  {-1, 3}, {3, 1},  {-3, 1}, {2, 3},  {-2, 3},
     {3, 2},  {-3, 2}, {0, 4},  {4, 0},  {1, 4},  {-1, 4}, {4, 1},  {-4, 1}, {3, 3},  {-3, 3},
     {2, 4},  {-2, 4}, {4, 2},  {-4, 2}, {0, 5},  {3, 4},  {-3, 4}, {4, 3},  {-4, 3}, {5, 0},
     {1, 5},  {-1, 5}, {5, 1},  {-5, 1}, {2, 5},  {-2, 5}, {5, 2},  {-5, 2}, {4, 4},  {-4, 4},
     {3, 5},  {-3, 5}, {5, 3},  {-5, 3}, {0, 6},  {6, 0},  {1, 6},  {-1, 6}, {6, 1},  {-6, 1},
     {2, 6},  {-2, 6}, {6, 2},  {-6, 2}, {4, 5},  {-4, 5}, {5, 4},  {-5, 4}, {3, 6},  {-3, 6},
     {6, 3},  {-6, 3}, {0, 7},  {7, 0},  {1, 7},  {-1, 7}, {5, 5},  {-5, 5}, {7, 1},  {-7, 1},
     {4, 6},  {-4, 6}, {6, 4},  {-6, 4}, {2, 7},  {-2, 7}, {7, 2},  {-7, 2}, {3, 7},  {-3, 7},
     {7, 3},  {-7, 3}, {5, 6},  {-5, 6}, {6, 5},  {-6, 5}, {8, 0},  {4, 7},  {-4, 7}, {7, 4},
     {-7, 4}, {8, 1},  {8, 2},  {6, 6},  {-6, 6}, {8, 3},  {5, 7},  {-5, 7}, {7, 5},  {-7, 5},
     {8, 4},  {6, 7},  {-6, 7}, {7, 6},  {-7, 6}, {8, 5},  {7, 7},  {-7, 7}, {8, 6},  {8, 7}}};

// Turns a distance code, at least 1, into a distance in pixels. At width 100, code 1 is the pixel
// above (100), code 4 is one up and one to the right (99), and code 121 is plain distance 1.
int planeCodeToDistance(int width, int code) {
    if (code > 120) return code - 120;
    const auto& d = distanceMap[code - 1];
    const int dist = d[0] + d[1] * width;
    // In very narrow images an up-right neighbour can come out at zero or less: code 4 at width 1
    // gives -1 + 1 = 0, which becomes 1.
    return dist >= 1 ? dist : 1;
}

}  // namespace

VP8L::VP8L(const InputBuffer& input, WebPInfo& info, const DecodeLimits& limits)
    : br_(input), info_(info), limits_(limits) {}

bool VP8L::decodeHeader() {
    if (br_.readBits(8) != headerSignature) return false;
    // Sizes are stored less one in 14 bits, so each side ranges from 1 to 16384.
    const int width = static_cast<int>(br_.readBits(14)) + 1;
    const int height = static_cast<int>(br_.readBits(14)) + 1;
    const bool alphaHint = br_.readBits(1) != 0;
    const uint32_t version = br_.readBits(3);
    ioWidth_ = width;
    ioHeight_ = height;
    info_.format = WebPFormat::lossless;
    info_.width = width;
    info_.height = height;
    info_.hasAlpha = alphaHint;
    // The version is checked last, so a wrong version returns false with info_ already filled in,
    // whereas a wrong signature leaves it untouched.
    return version == 0;
}

// Inlined into the pixel loop, which reads a length and a distance at every copy.
[[gnu::always_inline]] inline int VP8L::copyDistance(int symbol, VP8LBitReader& br) {
    // Symbols 0 to 3 stand for 1 to 4; later ones name a range whose low bits follow in the
    // stream. Symbol 5 has one extra bit and offset 3 << 1 = 6, so it yields 7 or 8.
    if (symbol < 4) return symbol + 1;
    const int extraBits = (symbol - 2) >> 1;
    const int offset = (2 + (symbol & 1)) << extraBits;
    return offset + static_cast<int>(br.readBits(extraBits)) + 1;
}

int VP8L::getCopyDistance(int symbol) {
    return copyDistance(symbol, br_);
}

// Reads one transform and appends it to transforms_. `xsize` is both input and output: colour
// indexing replaces it with the packed width, which later transforms and the main pixels then use,
// while t.xsize keeps the width before packing. A type that occurs twice returns false.
bool VP8L::readTransform(int& xsize, int ysize) {
    const auto type = static_cast<VP8LImageTransformType>(br_.readBits(2));
    const int bit = 1 << static_cast<int>(type);
    if (transformsSeen_ & bit) return false;
    transformsSeen_ |= bit;
    VP8LTransform t;
    t.type = type;
    t.xsize = xsize;
    t.ysize = ysize;
    switch (type) {
        case VP8LImageTransformType::predictor:
        case VP8LImageTransformType::crossColor:
            t.bits = static_cast<int>(br_.readBits(3)) + 2;
            // The block data is a nested image with isLevel0 false, so it cannot bring transforms
            // of its own and the recursion stays shallow.
            t.data = decodeImageStreamAt(subSampleSize(t.xsize, t.bits),
                                         subSampleSize(t.ysize, t.bits), false);
            break;
        case VP8LImageTransformType::colorIndexing: {
            const int numColors = static_cast<int>(br_.readBits(8)) + 1;
            // Small palettes pack several indices into one pixel: 4 colours give bits = 2, four
            // indices per pixel, and 2 colours give bits = 3, eight per pixel.
            t.bits = numColors > 16 ? 0 : numColors > 4 ? 1 : numColors > 2 ? 2 : 3;
            xsize = subSampleSize(t.xsize, t.bits);
            t.data = expandColorMap(decodeImageStreamAt(numColors, 1, false), numColors, t.bits);
            break;
        }
        case VP8LImageTransformType::subtractGreen:
            break;
    }
    transforms_.push_back(std::move(t));
    return true;
}

// Reads the optional map from pixel blocks to code groups, which the main image alone may have,
// and then the codes of the groups.
bool VP8L::readHuffmanCodes(int xsize, int ysize, int colorCacheBits, bool isLevel0) {
    int numHtreeGroupsMax = 1;
    int subsampleBits = 0;
    std::vector<uint32_t> image;
    std::vector<int> mapping;
    if (isLevel0 && br_.readBits(1)) {
        subsampleBits = static_cast<int>(br_.readBits(3)) + 2;
        image = decodeImageStreamAt(subSampleSize(xsize, subsampleBits),
                                    subSampleSize(ysize, subsampleBits), false);
        for (uint32_t& e : image) {
            // The group number is held in the red and green bytes: 0xFF010200 gives 0x0102 = 258.
            // The highest number found decides how many groups the stream holds.
            e = (e >> 8) & 0xFFFF;
            numHtreeGroupsMax = std::max(numHtreeGroupsMax, static_cast<int>(e) + 1);
        }
    }
    int numHtreeGroups = numHtreeGroupsMax;
    // Many group numbers, or more than pixels: renumber the ones used densely, so that
    // tables are built only for groups that occur.
    if (numHtreeGroupsMax > maxHtreeGroupsBeforeRenumbering ||
        int64_t{numHtreeGroupsMax} > int64_t{xsize} * ysize) {
        // mapping goes from stream number to dense number, with -1 for unused. A map holding 7,
        // 2000, 7 becomes 0, 1, 0, and only two groups get tables.
        mapping.assign(static_cast<size_t>(numHtreeGroupsMax), -1);
        numHtreeGroups = 0;
        for (uint32_t& e : image) {
            int& m = mapping[e];
            if (m < 0) m = numHtreeGroups++;
            e = static_cast<uint32_t>(m);
        }
    }
    if (!readHuffmanCodesHelper(colorCacheBits, numHtreeGroups, numHtreeGroupsMax, mapping)) {
        return false;
    }
    // These are set after the nested decode, which runs through this function as well and resets
    // both members for its own image.
    huffmanSubsampleBits_ = subsampleBits;
    huffmanImage_ = std::move(image);
    return true;
}

// Reads five prefix codes for every group in the stream, including unused ones, as the reader has
// to move past them to reach the next group. The members are replaced only once all groups have
// been read.
bool VP8L::readHuffmanCodesHelper(int colorCacheBits, int numHtreeGroups, int numHtreeGroupsMax,
                                  const std::vector<int>& mapping) {
    if (mapping.empty() && numHtreeGroups != numHtreeGroupsMax) return false;
    const int cacheSize = colorCacheBits > 0 ? 1 << colorCacheBits : 0;
    // Only the first alphabet also carries the copy lengths and colour cache indices, which makes
    // it the largest, so one codeLengths buffer serves all five.
    const int alphabetSizes[5] = {numLiteralCodes + numLengthCodes + cacheSize, numLiteralCodes,
                                  numLiteralCodes, numLiteralCodes, numDistanceCodes};
    std::vector<uint8_t> codeLengths(static_cast<size_t>(alphabetSizes[0]), 0);
    auto tables = std::make_unique<HuffmanTables>(int64_t{numHtreeGroups} *
                                                  huffmanTableSizes[colorCacheBits]);
    std::vector<HTreeGroup> groups(static_cast<size_t>(numHtreeGroups));
    for (int i = 0; i < numHtreeGroupsMax; ++i) {
        const int target = mapping.empty() ? i : mapping[i];
        if (target < 0) {
            // A group no pixel uses: read and drop its codes.
            for (int j = 0; j < 5; ++j) {
                if (readHuffmanCode(br_, alphabetSizes[j], codeLengths, nullptr).size == 0) {
                    return false;
                }
            }
            continue;
        }
        HTreeGroup& group = groups[target];
        std::array<int, 5> maxBits{};
        for (int j = 0; j < 5; ++j) {
            const HuffmanCodeRead code =
                readHuffmanCode(br_, alphabetSizes[j], codeLengths, tables.get());
            if (code.size == 0) return false;
            group.htrees[j] = code.table;
            maxBits[j] = code.maxBits;
        }
        // The shortcuts depend on the longest code length of all five codes, so this follows the
        // inner loop.
        setGroupShortcuts(group, maxBits);
    }
    // Groups and tables are replaced together, because the groups refer to the tables built for
    // them.
    numHtreeGroups_ = numHtreeGroups;
    htreeGroups_ = std::move(groups);
    huffmanTables_ = std::move(tables);
    return true;
}

// Reads everything that precedes an image's pixels. For the main image it stops there, leaves the
// decoder set up for decodeImageData and returns an empty vector; a nested image is decoded at
// once and returned. Malformed input throws ImageException instead of returning a status.
std::vector<uint32_t> VP8L::decodeImageStreamAt(int xsize, int ysize, bool isLevel0) {
    int transformXsize = xsize;
    if (isLevel0) {
        while (br_.readBits(1)) {
            if (!readTransform(transformXsize, ysize)) throw ImageException("Invalid Transform");
        }
    }
    int colorCacheBits = 0;
    if (br_.readBits(1)) {
        colorCacheBits = static_cast<int>(br_.readBits(4));
        if (colorCacheBits < 1 || colorCacheBits > maxColorCacheBits) {
            throw ImageException("Invalid Color Cache");
        }
    }
    // This comes before the cache and size members are set, because a nested group map sets those
    // same members for itself.
    if (!readHuffmanCodes(transformXsize, ysize, colorCacheBits, isLevel0)) {
        throw ImageException("Invalid Huffman Codes");
    }
    if (colorCacheBits > 0) {
        colorCacheSize_ = 1 << colorCacheBits;
        colorCache_.emplace(colorCacheBits);
    } else {
        colorCacheSize_ = 0;
        colorCache_.reset();
    }
    decodedWidth_ = transformXsize;
    decodedHeight_ = ysize;
    huffmanXsize_ = subSampleSize(transformXsize, huffmanSubsampleBits_);
    // A column starts a new block when its masked bits are zero: with 3 subsample bits the mask is
    // 7 and columns 0, 8, 16 qualify. Without a map the mask has all bits set, so only column 0
    // does.
    huffmanMask_ = huffmanSubsampleBits_ == 0 ? ~0u : (1u << huffmanSubsampleBits_) - 1;
    if (isLevel0) {
        lastPixel_ = 0;
        return {};
    }
    std::vector<uint32_t> data(static_cast<size_t>(transformXsize) * ysize);
    if (!decodeImageData(data.data(), transformXsize, ysize, ysize, RowSink::none)) {
        throw ImageException("Failed to decode image data.");
    }
    // The nested decode leaves lastPixel_ at its own end; the next image has to start from pixel
    // 0.
    lastPixel_ = 0;
    return data;
}

// Entry for a plane whose size comes from the caller, not from a 5-byte header. ioWidth_ stays the
// output width even when colour indexing makes decodedWidth_ smaller.
void VP8L::decodeImageStream(int xsize, int ysize) {
    ioWidth_ = xsize;
    ioHeight_ = ysize;
    decodeImageStreamAt(xsize, ysize, true);
}

// Finds the code group of a pixel; without a map the first group covers the whole image. With 3
// subsample bits, pixel (20, 9) lies in block (2, 1), at index huffmanXsize_ + 2.
const HTreeGroup* VP8L::groupForPos(int x, int y) const {
    if (huffmanImage_.empty()) return htreeGroups_.data();
    const size_t index = static_cast<size_t>(huffmanXsize_) * (y >> huffmanSubsampleBits_) +
                         (x >> huffmanSubsampleBits_);
    return &htreeGroups_[huffmanImage_[index]];
}

// Decodes from lastPixel_ until lastRow is reached, passing finished rows to `sink`. A copy may
// run beyond lastRow, as it is bounded by the image's end, and the next call resumes from wherever
// it stopped. False means a bad back-reference or symbol, in which case lastPixel_ keeps its old
// value.
bool VP8L::decodeImageData(uint32_t* data, int width, int height, int lastRow, RowSink sink) {
    int src = lastPixel_;
    int col = src % width;
    int row = src / width;
    const int end = width * height;
    const int last = width * lastRow;
    if (src >= last) {
        processRows(sink, lastRow, false);
        return true;
    }
    const HTreeGroup* group = groupForPos(col, row);
    // The reader in a local for the loop, so that its state can stay in registers (the
    // pixel stores could alias a member); written back before every return.
    VP8LBitReader br = br_;
    VP8LColorCache* cache = colorCacheSize_ > 0 ? &*colorCache_ : nullptr;
    const int colorCacheLimit = numLiteralCodes + numLengthCodes + colorCacheSize_;
    const uint32_t huffmanMask = huffmanMask_;
    // The loop ends either at a row end or after a copy, and both flush the cache, so on resuming
    // all pixels before src are already in it.
    int lastCached = src;
    // Inserts pixels in batches, which keeps cache work out of the literal path. It runs at row
    // ends, after copies and before each lookup.
    const auto updateCache = [&] {
        if (cache && lastCached < src) {
            cache->insert(data + lastCached, data + src);
            lastCached = src;
        }
    };
    while (src < last) {
        if ((static_cast<uint32_t>(col) & huffmanMask) == 0) group = groupForPos(col, row);
        int code;
        // Every pixel of such a group is the same value and takes no bits from the stream.
        if (group->isTrivialCode) {
            data[src] = group->literalArb;
            goto advance;
        }
        br.fillForTwoSymbols();
        if (group->usePackedTable) {
            const HuffmanCode32& e = group->packedTable[br.peek(huffmanPackedBits)];
            // An entry below 256 holds a whole pixel and its total bit count. Otherwise 256 was
            // added to the length and the value is just the first symbol: bits = 262 means skip 6
            // and go on with that code.
            if (e.bits < 256) {
                br.skip(e.bits);
                data[src] = e.value;
                goto advance;
            }
            br.skip(e.bits - 256);
            code = static_cast<int>(e.value);
        } else {
            code = group->readSymbol(green, br);
        }
        if (code < numLiteralCodes) {
            if (group->isTrivialLiteral) {
                // Red, blue and alpha are fixed for this group, so just the green byte is merged
                // in.
                data[src] = group->literalArb | static_cast<uint32_t>(code) << 8;
            } else {
                const uint32_t r = static_cast<uint32_t>(group->readSymbol(red, br));
                // The earlier fill covered green and red; blue and alpha need another.
                br.fillForTwoSymbols();
                const uint32_t b = static_cast<uint32_t>(group->readSymbol(blue, br));
                const uint32_t a = static_cast<uint32_t>(group->readSymbol(alpha, br));
                data[src] = a << 24 | r << 16 | static_cast<uint32_t>(code) << 8 | b;
            }
        // Shared by all paths that produce a single pixel; they jump here to step forward and
        // handle the end of a row.
        advance:
            ++src;
            if (++col >= width) {
                col = 0;
                ++row;
                if (sink != RowSink::none && row <= lastRow) processRows(sink, row, true);
                updateCache();
            }
        } else if (code < numLiteralCodes + numLengthCodes) {
            const int length = copyDistance(code - numLiteralCodes, br);
            const int distSymbol = group->readSymbol(dist, br);
            br.fill();
            const int distCode = copyDistance(distSymbol, br);
            const int distance = planeCodeToDistance(width, distCode);
            // The source must start within the pixels already decoded, and the copy must fit in
            // the image. The limit is `end`, not `last`, since a copy may cross the requested row.
            if (src < distance || end - src < length) {
                br_ = br;
                return false;
            }
            uint32_t* to = data + src;
            const uint32_t* from = to - distance;
            if (distance >= length) {
                std::memcpy(to, from, static_cast<size_t>(length) * sizeof(uint32_t));
            } else if (distance == 1) {
                // A run of the pixel before: what the overlapping copy below makes of it.
                std::fill_n(to, length, from[0]);
            } else {
                // The ranges overlap, so the copy must run forwards one pixel at a time: distance
                // 2 and length 6 after A B writes A B A B A B.
                for (int i = 0; i < length; ++i) to[i] = from[i];
            }
            src += length;
            col += length;
            while (col >= width) {
                col -= width;
                ++row;
                if (sink != RowSink::none && row <= lastRow) processRows(sink, row, true);
            }
            // A copy can land in the middle of a block, where the check at the top of the loop
            // would not fetch the group. At the image's end col is 0, so no block below the last
            // row is looked up.
            if (static_cast<uint32_t>(col) & huffmanMask) group = groupForPos(col, row);
            updateCache();
        } else if (code < colorCacheLimit) {
            // The index refers to a cache that includes every earlier pixel, so pending ones go in
            // first.
            updateCache();
            data[src] =
                cache->lookup(static_cast<uint32_t>(code - numLiteralCodes - numLengthCodes));
            goto advance;
        } else {
            br_ = br;
            return false;
        }
    }
    br_ = br;
    // Outputs the rows left since the last checkpoint. A copy may have taken row past lastRow,
    // hence the min.
    processRows(sink, std::min(row, lastRow), false);
    lastPixel_ = src;
    return true;
}

// Checkpoint calls come at each row end but pass only at multiples of 16; the closing call passes
// regardless. A 40-row image is output at rows 16, 32 and 40.
void VP8L::processRows(RowSink sink, int row, bool isCheckpoint) {
    if (sink == RowSink::none) return;
    if (isCheckpoint && row % numArgbCacheRows != 0) return;
    if (sink == RowSink::image) {
        processImageRows(row);
    } else {
        extractAlphaRows(row);
    }
}

// Transforms a copy of the rows, because the untransformed pixels must stay in place as the source
// of later back-references. At most 16 rows fit in the cache.
void VP8L::applyInverseTransforms(int startRow, int numRows, size_t startOffset) {
    uint32_t* cache = pixels_.get() + argbCache_;
    std::memcpy(cache, pixels_.get() + startOffset,
                static_cast<size_t>(numRows) * decodedWidth_ * sizeof(uint32_t));
    const VP8LKernels& kernels = vp8lKernelSets().best();
    // The last transform read is undone first. Colour indexing widens the rows from decodedWidth_
    // to ioWidth_ on the way.
    for (auto t = transforms_.rbegin(); t != transforms_.rend(); ++t) {
        t->inverseTransform(startRow, startRow + numRows, cache, kernels);
    }
}

// Writes rows lastRow_ up to `row` into the image in bands of at most 16 rows, and does nothing if
// they are already out.
void VP8L::processImageRows(int row) {
    std::span<uint8_t> out = image_->toUint8List();
    const size_t stride = image_->rowStride();
    const VP8LKernels& kernels = vp8lKernelSets().best();
    while (lastRow_ < row) {
        const int numRows = std::min(numArgbCacheRows, row - lastRow_);
        applyInverseTransforms(lastRow_, numRows, static_cast<size_t>(lastRow_) * decodedWidth_);
        const uint32_t* cache = pixels_.get() + argbCache_;
        for (int y = 0; y < numRows; ++y) {
            uint8_t* dst = out.data() + static_cast<size_t>(lastRow_ + y) * stride;
            const uint32_t* src = cache + static_cast<size_t>(y) * ioWidth_;
            kernels.argbToRgba(src, dst, ioWidth_);
        }
        lastRow_ += numRows;
    }
}

// Does the same for the alpha plane, which must have been set through setAlphaOutput.
void VP8L::extractAlphaRows(int row) {
    if (row <= lastRow_) return;
    int current = lastRow_;
    while (current < row) {
        const int numRows = std::min(numArgbCacheRows, row - current);
        applyInverseTransforms(current, numRows, static_cast<size_t>(current) * decodedWidth_);
        const uint32_t* cache = pixels_.get() + argbCache_;
        uint8_t* dst = alphaOutput_ + static_cast<size_t>(current) * ioWidth_;
        const size_t count = static_cast<size_t>(numRows) * ioWidth_;
        // Alpha is carried in the green byte: 0xFF12AB34 gives 0xAB.
        for (size_t i = 0; i < count; ++i) dst[i] = static_cast<uint8_t>(cache[i] >> 8);
        current += numRows;
    }
    lastRow_ = row;
}

// Expands packed index bytes straight into the alpha plane. It takes transforms_[0] to be the
// colour indexing transform, so hasOnlyColorIndexing must hold.
void VP8L::extractPalettedAlphaRows(int row) {
    if (row <= lastRow_) return;
    const VP8LTransform& t = transforms_[0];
    t.colorIndexInverseTransformAlpha(
        lastRow_, row, pixels8_.data() + static_cast<size_t>(lastRow_) * decodedWidth_,
        alphaOutput_ + static_cast<size_t>(lastRow_) * ioWidth_);
    lastRow_ = row;
}

// Needs decodedWidth_ and decodedHeight_ from the stream header. For an unpacked 100 x 50 image
// there are 5000 pixels, a spare row, and the cache from 5100 up to 6700.
void VP8L::allocateInternalBuffers32b(int finalWidth) {
    const size_t numPixels = static_cast<size_t>(decodedWidth_) * decodedHeight_;
    const size_t cacheRows = static_cast<size_t>(finalWidth) * (numArgbCacheRows + 1);
    pixels_ = std::make_unique_for_overwrite<uint32_t[]>(numPixels + cacheRows);
    argbCache_ = numPixels + static_cast<size_t>(finalWidth);
}

void VP8L::allocateInternalBuffers8b() {
    const size_t total = static_cast<size_t>(decodedWidth_) * decodedHeight_;
    // Rounds up to a multiple of four that is greater than the total: both 8 and 10 give 12.
    pixels8_.assign((total & ~size_t{3}) + 4, 0);
    argbCache_ = 0;
}

bool VP8L::hasOnlyColorIndexing() const {
    return transforms_.size() == 1 && transforms_[0].type == VP8LImageTransformType::colorIndexing;
}

// A first table entry of 0 bits means the code has a single symbol and consumes nothing, so red,
// blue and alpha can be skipped in the stream. A colour cache rules the path out because the byte
// loop has no handling for its symbols.
bool VP8L::is8bOptimizable() const {
    if (colorCacheSize_ > 0) return false;
    for (const HTreeGroup& g : htreeGroups_) {
        if (g.htrees[red][0].bits > 0 || g.htrees[blue][0].bits > 0 ||
            g.htrees[alpha][0].bits > 0) {
            return false;
        }
    }
    return true;
}

bool VP8L::decodeAlphaData32b(int lastRow) {
    return decodeImageData(pixels_.get(), decodedWidth_, decodedHeight_, lastRow, RowSink::alpha);
}

// The byte-sized counterpart of decodeImageData: each literal's green symbol is stored as one
// packed index byte, and the other channels are not read. It resumes from lastPixel_ in the same
// way and works directly on br_.
bool VP8L::decodeAlphaData8b(int lastRow) {
    const int width = decodedWidth_;
    const int height = decodedHeight_;
    uint8_t* data = pixels8_.data();
    int src = lastPixel_;
    int col = src % width;
    int row = src / width;
    const int end = width * height;
    const int last = width * lastRow;
    if (src >= last) {
        extractPalettedAlphaRows(src / width);
        return true;
    }
    const HTreeGroup* group = groupForPos(col, row);
    while (src < last) {
        if ((static_cast<uint32_t>(col) & huffmanMask_) == 0) group = groupForPos(col, row);
        br_.fill();
        const int code = group->readSymbol(green, br_);
        if (code < numLiteralCodes) {
            data[src++] = static_cast<uint8_t>(code);
            if (++col >= width) {
                col = 0;
                ++row;
                if (row <= lastRow && row % numArgbCacheRows == 0) extractPalettedAlphaRows(row);
            }
        } else if (code < numLiteralCodes + numLengthCodes) {
            const int length = getCopyDistance(code - numLiteralCodes);
            const int distSymbol = group->readSymbol(dist, br_);
            br_.fill();
            const int distance = planeCodeToDistance(width, getCopyDistance(distSymbol));
            // A bad back-reference fails the plane, as on the 32-bit path.
            if (src < distance || end - src < length) return false;
            // Copies byte by byte in forward order, so an overlapping source repeats its pattern.
            for (int i = 0; i < length; ++i) data[src + i] = data[src + i - distance];
            src += length;
            col += length;
            while (col >= width) {
                col -= width;
                ++row;
                if (row <= lastRow && row % numArgbCacheRows == 0) extractPalettedAlphaRows(row);
            }
            // Once `last` is reached no further symbol is read, so no group is needed.
            if (src < last && (static_cast<uint32_t>(col) & huffmanMask_)) {
                group = groupForPos(col, row);
            }
        } else {
            return false;
        }
    }
    extractPalettedAlphaRows(std::min(row, lastRow));
    lastPixel_ = src;
    return true;
}

// Decodes a whole image. A bad header or bad pixel data returns nothing, while bad transforms,
// cache bits or prefix codes throw from decodeImageStreamAt.
std::optional<Image> VP8L::decode() {
    lastPixel_ = 0;
    if (!decodeHeader()) return std::nullopt;
    decodeImageStreamAt(ioWidth_, ioHeight_, true);
    // Follows the stream header because the buffer size depends on the width after packing.
    allocateInternalBuffers32b(ioWidth_);
    // Every row is written whole: a stream cut short reads as zero bits to its last pixel, and a
    // failed one returns no image.
    image_.emplace(ioWidth_, ioHeight_,
                   ImageOptions{.format = Format::uint8, .numChannels = 4, .uninitialised = true});
    if (!decodeImageData(pixels_.get(), decodedWidth_, decodedHeight_, decodedHeight_,
                         RowSink::image)) {
        return std::nullopt;
    }
    // Metadata is attached only once the pixels have been decoded, so a failed image costs no EXIF
    // parsing.
    if (!info_.exif.empty()) {
        const std::span<const uint8_t> exif(reinterpret_cast<const uint8_t*>(info_.exif.data()),
                                            info_.exif.size());
        InputBuffer input(exif);
        image_->setExif(ExifData::fromInputBuffer(input, limits_.exif));
    }
    if (info_.iccp) {
        image_->setIccp(IccProfile("ICC_PROFILE", IccProfileCompression::none, *info_.iccp));
    }
    return std::move(image_);
}

}  // namespace codec
