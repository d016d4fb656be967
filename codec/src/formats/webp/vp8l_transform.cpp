/*
 * Undoes the lossless transforms on rows of ARGB words. inverseTransform picks the path by type:
 * the predictor and cross-colour paths cut each row into tile runs for the kernels, subtract-green
 * goes to its kernel as one run, and colour indexing looks pixels up in the table that
 * expandColorMap builds. Batches must come in row order from row 0, because the predictor needs
 * the finished row that the previous batch left just before the buffer. The alpha path instead
 * expands index bytes from a separate source pointer.
 */
#include "formats/webp/vp8l_transform.h"

#include "formats/webp/vp8l_rgba.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace codec {
namespace {

// Channel-wise sums and averages without a carry across channels.
inline uint32_t addPixels(uint32_t a, uint32_t b) {
    // Each sum leaves a free byte above its channels, so a carry lands there and the mask drops
    // it: blue 0xFF + 0x02 gives 0x101, kept as 0x01. Alpha's carry leaves the word.
    const uint32_t ag = (a & 0xFF00FF00u) + (b & 0xFF00FF00u);
    const uint32_t rb = (a & 0x00FF00FFu) + (b & 0x00FF00FFu);
    return (ag & 0xFF00FF00u) | (rb & 0x00FF00FFu);
}
inline uint32_t average2(uint32_t a, uint32_t b) {
    // a + b equals (a ^ b) + 2 * (a & b), so the halved sum needs no ninth bit. The mask keeps a
    // channel's lowest bit from sliding into the channel below. For 3 and 6: (5 & 0xFE) >> 1 is 2,
    // plus 2 gives 4, rounded down.
    return (((a ^ b) & 0xFEFEFEFEu) >> 1) + (a & b);
}
inline int channel(uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}
inline int clamp255(int v) {
    return v < 0 ? 0 : v > 255 ? 255 : v;
}
inline uint32_t select(uint32_t left, uint32_t top, uint32_t topLeft) {
    // Distance of each candidate to the gradient estimate L + T - TL, summed over channels:
    // for L that is |T - TL|, for T |L - TL|.
    int pl = 0;
    int pt = 0;
    for (int s = 0; s < 32; s += 8) {
        pl += std::abs(channel(top, s) - channel(topLeft, s));
        pt += std::abs(channel(left, s) - channel(topLeft, s));
    }
    // A tie goes to top. The SSE2 twin compares the same way, and both must agree or the images
    // differ.
    return pl < pt ? left : top;
}
inline uint32_t clampedAddSubtractFull(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t r = 0;
    for (int s = 0; s < 32; s += 8) {
        // Clamping comes before packing, as a value outside 0 to 255 would spill into other
        // channels: 200 + 100 - 20 = 280 becomes 255.
        r |= static_cast<uint32_t>(clamp255(channel(a, s) + channel(b, s) - channel(c, s))) << s;
    }
    return r;
}
inline int addSubtractComponentHalf(int a, int b) {
    // The division rounds towards zero, which a right shift would not: a = 10, b = 13 gives -3 / 2
    // = -1 and so 9, where a shift gives 8.
    return clamp255(a + (a - b) / 2);
}
inline uint32_t clampedAddSubtractHalf(uint32_t a, uint32_t b, uint32_t c) {
    const uint32_t ave = average2(a, b);
    uint32_t r = 0;
    for (int s = 0; s < 32; s += 8) {
        r |= static_cast<uint32_t>(addSubtractComponentHalf(channel(ave, s), channel(c, s))) << s;
    }
    return r;
}

// The prediction of `mode` for the pixel at `row[x]`, with the row above at `top`.
inline uint32_t predict(int mode, const uint32_t* row, const uint32_t* top, int x) {
    // Read for every mode, so x must be at least 1; the row's first pixel is handled by the
    // caller.
    const uint32_t left = row[x - 1];
    switch (mode) {
        case 1:
            return left;
        case 2:
            return top[x];
        case 3:
            // For the last pixel of a row this is the word after the row above, that is, the
            // current row's first pixel, already undone.
            return top[x + 1];
        case 4:
            return top[x - 1];
        case 5:
            // The nesting matters because each average rounds down: left 1, top-right 2 and top 3
            // give 1, then 2, while averaging top-right and top first would end at 1.
            return average2(average2(left, top[x + 1]), top[x]);
        case 6:
            return average2(left, top[x - 1]);
        case 7:
            return average2(left, top[x]);
        case 8:
            return average2(top[x - 1], top[x]);
        case 9:
            return average2(top[x], top[x + 1]);
        case 10:
            return average2(average2(left, top[x - 1]), average2(top[x], top[x + 1]));
        case 11:
            return select(left, top[x], top[x - 1]);
        case 12:
            return clampedAddSubtractFull(left, top[x], top[x - 1]);
        case 13:
            return clampedAddSubtractHalf(left, top[x], top[x - 1]);
        default:  // 0, and 14 and 15 behave as 0
            return 0xFF000000u;
    }
}

// Applies one mode over [x, xEnd) of a row; the switch stays outside the pixel loop.
template <int Mode>
void predictRun(uint32_t* row, const uint32_t* top, int x, int xEnd) {
    // Must run left to right: modes that use the left pixel need its finished value. An empty
    // range does nothing, which the SSE2 runs rely on for their tails.
    for (; x < xEnd; ++x) row[x] = addPixels(row[x], predict(Mode, row, top, x));
}

// Signed product scaled by 1/32, rounded down: -16 * 10 = -160 gives -5, and -1 * 1 gives -1
// rather than 0.
inline int colorTransformDelta(int8_t t, int8_t c) {
    return (static_cast<int>(t) * static_cast<int>(c)) >> 5;
}

}  // namespace

// All 16 values of the 4-bit mode have an entry, so a mode read from the stream needs no range
// check.
constexpr std::array<VP8LPredictorAdd, 16> vp8lPredictorAddPlain = {
    predictRun<0>,  predictRun<1>,  predictRun<2>, predictRun<3>, predictRun<4>,  predictRun<5>,
    predictRun<6>,  predictRun<7>,  predictRun<8>, predictRun<9>, predictRun<10>, predictRun<11>,
    predictRun<12>, predictRun<13>, predictRun<0>, predictRun<0>};

void addGreenToBlueAndRedPlain(uint32_t* pixels, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t argb = pixels[i];
        const uint32_t green = (argb >> 8) & 0xFF;
        // One addition serves both channels, and the mask drops the carries: red 0xF0 plus green
        // 0x20 is 0x110, kept as 0x10.
        const uint32_t rb = ((argb & 0x00FF00FFu) + (green << 16 | green)) & 0x00FF00FFu;
        pixels[i] = (argb & 0xFF00FF00u) | rb;
    }
}

void colorTransformInversePlain(uint32_t multipliers, uint32_t* pixels, int count) {
    // The multipliers are signed bytes: 0xF0 counts as -16, so a green of 32 gives a delta of -512
    // >> 5 = -16.
    const auto greenToRed = static_cast<int8_t>(multipliers & 0xFF);
    const auto greenToBlue = static_cast<int8_t>((multipliers >> 8) & 0xFF);
    const auto redToBlue = static_cast<int8_t>((multipliers >> 16) & 0xFF);
    for (int i = 0; i < count; ++i) {
        const uint32_t argb = pixels[i];
        const auto green = static_cast<int8_t>((argb >> 8) & 0xFF);
        int r = static_cast<int>((argb >> 16) & 0xFF);
        int b = static_cast<int>(argb & 0xFF);
        r = (r + colorTransformDelta(greenToRed, green)) & 0xFF;
        b = (b + colorTransformDelta(greenToBlue, green)) & 0xFF;
        // Uses the restored red, so red must be finished before this step.
        b = (b + colorTransformDelta(redToBlue, static_cast<int8_t>(r))) & 0xFF;
        pixels[i] =
            (argb & 0xFF00FF00u) | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(b);
    }
}

std::string toString(VP8LImageTransformType type) {
    switch (type) {
        case VP8LImageTransformType::predictor:
            return "VP8LImageTransformType.predictor";
        case VP8LImageTransformType::crossColor:
            return "VP8LImageTransformType.crossColor";
        case VP8LImageTransformType::subtractGreen:
            return "VP8LImageTransformType.subtractGreen";
        case VP8LImageTransformType::colorIndexing:
            break;
    }
    return "VP8LImageTransformType.colorIndexing";
}

void VP8LTransform::inverseTransform(int startRow, int endRow, uint32_t* rows,
                                     const VP8LKernels& kernels) const {
    switch (type) {
        case VP8LImageTransformType::predictor:
            predictorInverseTransform(startRow, endRow, rows, kernels);
            break;
        case VP8LImageTransformType::crossColor:
            colorSpaceInverseTransform(startRow, endRow, rows, kernels);
            break;
        case VP8LImageTransformType::subtractGreen:
            // Pixels do not depend on each other here, so all the rows go as one run.
            kernels.addGreenToBlueAndRed(rows, (endRow - startRow) * xsize);
            break;
        case VP8LImageTransformType::colorIndexing:
            colorIndexInverseTransform(startRow, endRow, rows);
            break;
    }
}

void VP8LTransform::predictorInverseTransform(int startRow, int endRow, uint32_t* out,
                                              const VP8LKernels& kernels) const {
    const int width = xsize;
    uint32_t* row = out;
    int y = startRow;
    if (y == 0) {
        // The image's first pixel has no neighbours and is predicted as opaque black. The rest of
        // row 0 uses the left pixel; mode 1 does not read the row above, hence the nullptr.
        row[0] = addPixels(row[0], 0xFF000000u);
        kernels.predictorAdd[1](row, nullptr, 1, width);
        ++y;
        row += width;
    }
    const int tileWidth = 1 << bits;
    const int tilesPerRow = subSampleSize(width, bits);
    for (; y < endRow; ++y, row += width) {
        const uint32_t* top = row - width;
        const uint32_t* modes = data.data() + static_cast<size_t>(y >> bits) * tilesPerRow;
        // The first column takes the pixel above, whatever its tile's mode. It is done before the
        // runs, since the last pixel may read it as its top-right neighbour.
        row[0] = addPixels(row[0], top[0]);
        int x = 1;
        while (x < width) {
            const int mode = static_cast<int>((modes[x >> bits] >> 8) & 0xF);
            // The first run starts at 1, so x is rounded down to its tile before the width is
            // added: with tiles of 4 and a width of 10 the runs are [1, 4), [4, 8) and [8, 10).
            const int xEnd = std::min((x & ~(tileWidth - 1)) + tileWidth, width);
            kernels.predictorAdd[static_cast<size_t>(mode)](row, top, x, xEnd);
            x = xEnd;
        }
    }
    // A batch starting at row 0 also writes here, so one row before `out` must be writable. After
    // the image's last row no batch follows, and an empty batch has no row to copy.
    if (endRow != ysize && endRow > startRow) {
        std::memcpy(out - width, out + static_cast<size_t>(endRow - startRow - 1) * width,
                    static_cast<size_t>(width) * sizeof(uint32_t));
    }
}

void VP8LTransform::colorSpaceInverseTransform(int startRow, int endRow, uint32_t* out,
                                               const VP8LKernels& kernels) const {
    const int width = xsize;
    const int tileWidth = 1 << bits;
    // Rounded up, so a partial tile at the right edge has its own entry: width 10 with bits 2
    // gives 13 >> 2 = 3.
    const int tilesPerRow = subSampleSize(width, bits);
    uint32_t* row = out;
    for (int y = startRow; y < endRow; ++y, row += width) {
        const uint32_t* tiles = data.data() + static_cast<size_t>(y >> bits) * tilesPerRow;
        for (int x = 0; x < width; x += tileWidth) {
            const int xEnd = std::min(x + tileWidth, width);
            kernels.colorTransformInverse(tiles[x >> bits], row + x, xEnd - x);
        }
    }
}

void VP8LTransform::colorIndexInverseTransform(int startRow, int endRow, uint32_t* rows) const {
    const int numRows = endRow - startRow;
    const uint32_t* table = data.data();
    if (bits == 0) {
        const size_t count = static_cast<size_t>(numRows) * xsize;
        for (size_t i = 0; i < count; ++i) rows[i] = table[(rows[i] >> 8) & 0xFF];
        return;
    }
    const int packedWidth = subSampleSize(xsize, bits);
    // For bits 1, 2 and 3 an index takes 4, 2 and 1 bits, and a packed word holds 2, 4 and 8
    // pixels in its green byte.
    const int bitsPerIndex = 8 >> bits;
    const int perByte = 1 << bits;
    const uint32_t mask = (1u << bitsPerIndex) - 1;
    // Move the packed rows to the end of the area, then expand forwards: each source pixel is
    // read before the output reaches it.
    const size_t packedCount = static_cast<size_t>(numRows) * packedWidth;
    uint32_t* src = rows + static_cast<size_t>(numRows) * xsize - packedCount;
    // The ranges can overlap, so memcpy would not do: one row of 5 pixels at bits 1 is 3 words
    // moved from position 0 to 2.
    std::memmove(src, rows, packedCount * sizeof(uint32_t));
    uint32_t* dst = rows;
    for (int y = 0; y < numRows; ++y) {
        uint32_t packed = 0;
        for (int x = 0; x < xsize; ++x) {
            if ((x & (perByte - 1)) == 0) packed = (*src++ >> 8) & 0xFF;
            *dst++ = table[packed & mask];
            // The first pixel sits in the lowest bits: with 2-bit indices 0xE4 yields 0, 1, 2, 3.
            // Indices left over at a row's end are dropped, as the next row loads a new word.
            packed >>= bitsPerIndex;
        }
    }
}

// Here a source byte is itself the packed index. Nothing is moved aside first, so the output must
// not overrun source bytes still to be read.
void VP8LTransform::colorIndexInverseTransformAlpha(int startRow, int endRow, const uint8_t* src,
                                                    uint8_t* dst) const {
    const int numRows = endRow - startRow;
    const uint32_t* table = data.data();
    if (bits == 0) {
        const size_t count = static_cast<size_t>(numRows) * xsize;
        for (size_t i = 0; i < count; ++i) dst[i] = static_cast<uint8_t>(table[src[i]] >> 8);
        return;
    }
    const int bitsPerIndex = 8 >> bits;
    const int perByte = 1 << bits;
    const uint32_t mask = (1u << bitsPerIndex) - 1;
    for (int y = 0; y < numRows; ++y) {
        uint32_t packed = 0;
        for (int x = 0; x < xsize; ++x) {
            if ((x & (perByte - 1)) == 0) packed = *src++;
            *dst++ = static_cast<uint8_t>(table[packed & mask] >> 8);
            packed >>= bitsPerIndex;
        }
    }
}

std::vector<uint32_t> expandColorMap(const std::vector<uint32_t>& subImage, int numColors,
                                     int bits) {
    // Sized by the index width and not by numColors, so any masked index stays inside: bits 1
    // gives 16 entries even for 10 colours.
    std::vector<uint32_t> table(size_t{1} << (8 >> bits), 0);
    const int n = std::min<int>(
        {numColors, static_cast<int>(table.size()), static_cast<int>(subImage.size())});
    if (n > 0) table[0] = subImage[0];
    // A running sum per channel, modulo 256: blue values 250, 10, 10 become 250, 4, 14.
    for (int i = 1; i < n; ++i) table[i] = addPixels(subImage[i], table[i - 1]);
    return table;
}

}  // namespace codec
