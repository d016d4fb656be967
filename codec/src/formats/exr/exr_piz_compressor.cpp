/*
 * Turns a PIZ-compressed block back into rows of little-endian samples. uncompress gives each
 * channel a region of tmpBuffer_, builds the lookup table from the block's bitmap, Huffman-decodes
 * indices into the regions, undoes the wavelet on them in place, then maps the indices to sample
 * values while interleaving the channels row by row. The order matters: the wavelet step works on
 * indices and needs the largest one in the table. The returned span views output_, so the next
 * call on the same object replaces its content.
 */
#include "formats/exr/exr_piz_compressor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "formats/exr/exr_part.h"
#include "formats/exr/exr_wavelet.h"
#include "util/image_exception.h"

namespace codec {

namespace {

constexpr size_t kBitmapSize = 8192;
constexpr size_t kLutSize = 65536;

// out[2i], out[2i + 1] = lut[from[i]], little-endian; four at a time, as the compiler does not
// unroll the loop by itself.
void lookUpLe16(const uint16_t* lut, const uint16_t* from, uint8_t* out, size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
        size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            const uint16_t v[4] = {lut[from[i]], lut[from[i + 1]], lut[from[i + 2]],
                                   lut[from[i + 3]]};
            std::memcpy(out + 2 * i, v, sizeof v);
        }
        for (; i < n; ++i) std::memcpy(out + 2 * i, lut + from[i], 2);
    } else {
        for (size_t i = 0; i < n; ++i) {
            const uint16_t v = lut[from[i]];
            out[2 * i] = static_cast<uint8_t>(v);
            out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
    }
}

}  // namespace

InternalExrPizCompressor::InternalExrPizCompressor(const ExrPart& part, int64_t maxScanLineSize,
                                                   int numScanLines)
    : InternalExrCompressor(part, maxScanLineSize, numScanLines),
      channelData_(part.channels.size()) {
    // A tile or block never holds more rows or columns than the data window.
    const int64_t lines = std::min<int64_t>(numScanLines, part.height);
    const int64_t lineBytes =
        part.tiled && part.tileWidth && *part.tileWidth > static_cast<uint32_t>(part.width)
            ? part.bytesPerPixel * part.width
            : maxScanLineSize;
    // Halved because the buffer holds 16-bit words: 32 lines of 400 bytes need 6400. uncompress
    // does not grow the buffer but rejects a block that needs more.
    tmpBuffer_.resize(static_cast<size_t>(lineBytes * lines / 2));
}

// Walks the bitmap a byte at a time, so values enter in ascending order. A first byte of
// 0b00000110 with the rest 0 gives lut = 0, 1, 2 and then zeros, and returns 2. As 0 is entered
// regardless, the result is at least 0.
int InternalExrPizCompressor::reverseLutFromBitmap(std::span<const uint8_t> bitmap,
                                                   std::span<uint16_t> lut) {
    size_t k = 0;
    for (size_t v = 0; v < kLutSize; v += 8) {
        // Most bytes of a sparse bitmap are 0 (value 0 is entered whatever its bit).
        const unsigned bits = bitmap[v >> 3] | (v == 0 ? 1u : 0u);
        if (bits == 0) continue;
        for (size_t b = 0; b < 8; ++b) {
            if (bits & (1u << b)) lut[k++] = static_cast<uint16_t>(v + b);
        }
    }
    const int maxValue = static_cast<int>(k) - 1;
    std::fill(lut.begin() + static_cast<std::ptrdiff_t>(k), lut.end(), 0);
    return maxValue;
}

std::span<const uint8_t> InternalExrPizCompressor::uncompress(InputBuffer& input, int x, int y,
                                                              std::optional<int> width,
                                                              std::optional<int> height) {
    const BlockBounds bounds = setBounds(x, y, width, height);
    int64_t total = 0;
    for (size_t c = 0; c < part->channels.size(); ++c) {
        const ExrChannel& channel = part->channels[c];
        PizChannelData& cd = channelData_[c];
        // Offsets count 16-bit words. With a half channel of 4 x 2 samples followed by a float one
        // of the same size, the first starts at 0 and takes 8 words, the second starts at 8 and
        // takes 16, and total is 24.
        cd.start = cd.end = total;
        cd.nx = numSamples(channel.xSampling, x, bounds.maxX);
        cd.ny = 0;
        for (int r = y; r <= bounds.maxY; ++r) cd.ny += part->sampledRow(channel, r) ? 1 : 0;
        cd.ys = channel.ySampling;
        cd.size = channel.dataSize / 2;
        total += std::max<int64_t>(0, cd.nx) * cd.ny * cd.size;
    }
    if (total > static_cast<int64_t>(tmpBuffer_.size())) {
        throw std::out_of_range("PIZ block larger than its buffer");
    }

    const std::span<const uint8_t> data = input.toUint8List();
    size_t p = 0;
    // p never passes data.size(), so the subtraction cannot wrap; this holds as long as need(n)
    // comes before p advances by n.
    const auto need = [&](size_t n) {
        if (n > data.size() - p) throw std::out_of_range("PIZ block cut short");
    };
    need(4);
    const uint32_t minNonZero = data[0] | (data[1] << 8);
    const uint32_t maxNonZero = data[2] | (data[3] << 8);
    p = 4;
    if (maxNonZero >= kBitmapSize) {
        throw ImageException("Error in header for PIZ-compressed data (invalid bitmap size).");
    }
    std::array<uint8_t, kBitmapSize> bitmap{};
    // Bytes outside the stored range stay 0: a range of 2 to 5 fills four bytes, bitmap[2] to
    // bitmap[5]. When the first index is above the last, no bytes follow and the table holds just
    // the value 0.
    if (minNonZero <= maxNonZero) {
        const size_t n = maxNonZero - minNonZero + 1;
        need(n);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(p), n, bitmap.begin() + minNonZero);
        p += n;
    }
    lut_.resize(kLutSize);
    const int maxValue = reverseLutFromBitmap(bitmap, lut_);

    need(4);
    const size_t length = data[p] | (data[p + 1] << 8) | (data[p + 2] << 16) |
                          (static_cast<size_t>(data[p + 3]) << 24);
    p += 4;
    need(length);
    const std::span<uint16_t> values(tmpBuffer_.data(), static_cast<size_t>(total));
    ExrHuffman::uncompress(data.subspan(p, length), values, huffman_);

    for (const PizChannelData& cd : channelData_) {
        // A 32-bit sample is two interleaved word planes, each decoded by itself: j picks the
        // word, cd.size is the step between columns and cd.nx * cd.size the step between rows.
        for (int64_t j = 0; j < cd.size; ++j) {
            ExrWavelet::decode(values, cd.start + j, cd.nx, cd.size, cd.ny, cd.nx * cd.size,
                               maxValue);
        }
    }

    // The values through the table as they are laid out in rows, little-endian: any 16-bit
    // value indexes the 65536 entries.
    output_.resize(static_cast<size_t>(total) * 2);
    uint8_t* out = output_.data();
    for (int r = y; r <= bounds.maxY; ++r) {
        for (size_t c = 0; c < part->channels.size(); ++c) {
            if (!part->sampledRow(part->channels[c], r)) continue;
            // cd.end is the channel's read position, set to cd.start above and moved on by a row
            // each time. Skipped rows leave it alone, since they have no words in the region.
            PizChannelData& cd = channelData_[c];
            const int64_t n = cd.nx * cd.size;
            lookUpLe16(lut_.data(), tmpBuffer_.data() + cd.end, out, static_cast<size_t>(n));
            out += 2 * n;
            cd.end += n;
        }
    }
    return output_;
}

}  // namespace codec
