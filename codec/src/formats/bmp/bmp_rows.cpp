/*
 * Converts stored bitmap pixels in two separate ways. Uncompressed rows go through a decoder that
 * is set up once per bitmap, with scaling tables built from the channel masks, and is then called
 * row by row; the depth picks palette lookup, masks or a fixed byte order. Run-length data instead
 * becomes palette indices, passed to a callback one finished row at a time, so the colour lookup
 * is left to the caller. Neither path flips rows: they work in stored order.
 */
#include "formats/bmp/bmp_rows.h"

#include <algorithm>

#include "util/image_exception.h"

namespace codec {

uint8_t BmpRowDecoder::Channel::operator()(uint32_t v) const {
    if (mask.max == 0) return 0;
    // c is at most max, so it fits the table. The 64-bit product below matters for wide masks,
    // where c * 255 can exceed 32 bits.
    const uint32_t c = (v & mask.mask) >> mask.shift;
    if (!table.empty()) return table[c];
    return static_cast<uint8_t>(uint64_t{c} * 255 / mask.max);
}

// Keeps a reference to info, which must outlive the decoder.
BmpRowDecoder::BmpRowDecoder(const BmpInfo& info, bool expandPalette)
    : info_(info), ignoreAlpha_(info.ignoreAlphaChannel()) {
    outChannels_ = expandPalette || info.bitsPerPixel == 32 ? 4 : 3;
    const BmpChannelMask* masks[] = {&info.red, &info.green, &info.blue, &info.alpha};
    Channel* channels[] = {&red_, &green_, &blue_, &alpha_};
    for (int i = 0; i < 4; ++i) {
        channels[i]->mask = *masks[i];
        const uint32_t max = masks[i]->max;
        // Wider masks get no table and are scaled per pixel. For a 5-bit channel max is 31, and c
        // = 16 gives 16 * 255 / 31 = 131.
        if (max != 0 && max <= 0xFFFF) {
            channels[i]->table.resize(max + 1);
            for (uint32_t c = 0; c <= max; ++c) {
                channels[i]->table[c] = static_cast<uint8_t>(c * 255 / max);
            }
        }
    }
}

void BmpRowDecoder::decode(const uint8_t* src, uint8_t* dst, int64_t width) const {
    if (info_.bitsPerPixel <= 8) {
        decodeIndices(src, dst, width);
    } else {
        decodeMasked(src, dst, width);
    }
}

void BmpRowDecoder::decodeIndices(const uint8_t* src, uint8_t* dst, int64_t width) const {
    const int bits = static_cast<int>(info_.bitsPerPixel);
    const int perByte = 8 / bits;
    const uint8_t low = static_cast<uint8_t>((1 << bits) - 1);
    const Palette& palette = *info_.palette;
    for (int64_t x = 0; x < width; ++x) {
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        const int shift = 8 - bits * static_cast<int>(x % perByte + 1);
        const int index = (src[x / perByte] >> shift) & low;
        // Four bytes per pixel go out whatever outChannels_ says, so at these depths the decoder
        // must be made with expandPalette set.
        uint8_t* d = dst + x * 4;
        d[0] = static_cast<uint8_t>(palette.getRed(index));
        d[1] = static_cast<uint8_t>(palette.getGreen(index));
        d[2] = static_cast<uint8_t>(palette.getBlue(index));
        d[3] = 255;
    }
}

void BmpRowDecoder::decodeMasked(const uint8_t* src, uint8_t* dst, int64_t width) const {
    const int nc = outChannels_;
    switch (info_.bitsPerPixel) {
        case 16:
            for (int64_t x = 0; x < width; ++x) {
                const uint32_t v = uint32_t{src[2 * x]} | uint32_t{src[2 * x + 1]} << 8;
                uint8_t* d = dst + x * nc;
                d[0] = red_(v);
                d[1] = green_(v);
                d[2] = blue_(v);
                if (nc == 4) d[3] = ignoreAlpha_ ? 255 : alpha_(v);
            }
            return;
        case 24:
            for (int64_t x = 0; x < width; ++x) {
                const uint8_t* s = src + 3 * x;
                uint8_t* d = dst + x * nc;
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                if (nc == 4) d[3] = 255;
            }
            return;
        default:  // 32 bits
            // At 32 bits only plain bitfields goes through the masks; otherwise the bytes are
            // taken as blue, green, red, alpha.
            if (info_.compression == BmpCompression::bitfields) {
                for (int64_t x = 0; x < width; ++x) {
                    const uint8_t* s = src + 4 * x;
                    const uint32_t v = uint32_t{s[0]} | uint32_t{s[1]} << 8 | uint32_t{s[2]} << 16 |
                                       uint32_t{s[3]} << 24;
                    uint8_t* d = dst + x * 4;
                    d[0] = red_(v);
                    d[1] = green_(v);
                    d[2] = blue_(v);
                    d[3] = ignoreAlpha_ ? 255 : alpha_(v);
                }
                return;
            }
            for (int64_t x = 0; x < width; ++x) {
                const uint8_t* s = src + 4 * x;
                uint8_t* d = dst + x * 4;
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                d[3] = ignoreAlpha_ ? 255 : s[3];
            }
            return;
    }
}

void decodeBmpRle(InputBuffer& input, const BmpInfo& info,
                  const std::function<void(int64_t j, const uint8_t* indices)>& row) {
    const bool four = info.compression == BmpCompression::rle4;
    const int64_t width = info.width;
    const int64_t height = info.height();
    const std::span<const uint8_t> b = input.bytes();
    int64_t pos = input.offset;
    const int64_t end = input.end;
    int64_t x = 0;
    int64_t y = 0;
    std::vector<uint8_t> indices(static_cast<size_t>(width));
    // Hands on the rows before `next`: the current one, then any skipped ones as 0.
    int64_t done = 0;
    auto finishRowsBefore = [&](int64_t next) {
        // Clamped to height, as a move can go past the last row. Going from row 2 to row 5 hands
        // on row 2 as filled, then 3 and 4 as zeros.
        for (; done < std::min(next, height); ++done) {
            row(done, indices.data());
            std::fill(indices.begin(), indices.end(), 0);
        }
    };
    auto put = [&](uint8_t index) {
        // Pixels past the row's end are dropped, though x still advances; without the test a long
        // run would write outside indices.
        if (x < width && y < height) indices[static_cast<size_t>(x)] = index;
        ++x;
    };
    auto truncated = []() { throw ImageException("Truncated BMP data"); };
    while (y < height) {
        if (end - pos < 2) truncated();
        const int count = b[pos];
        const int value = b[pos + 1];
        pos += 2;
        if (count > 0) {
            // A run: one index, or two alternating nibbles.
            for (int i = 0; i < count; ++i) {
                put(static_cast<uint8_t>(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value));
            }
        } else if (value == 0) {  // end of line
            x = 0;
            ++y;
            finishRowsBefore(y);
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // move right and up
            if (end - pos < 2) truncated();
            x += b[pos];
            y += b[pos + 1];
            // With a vertical step of 0 nothing is handed on, and the current row keeps its
            // pixels.
            finishRowsBefore(y);
            pos += 2;
        } else {
            // Literal indices, padded to a 16-bit boundary.
            const int64_t bytes = four ? (value + 1) / 2 : value;
            // Five rle4 indices take 3 bytes, padded to 4.
            const int64_t padded = bytes + (bytes & 1);
            if (end - pos < padded) truncated();
            for (int i = 0; i < value; ++i) {
                const uint8_t byte = b[pos + (four ? i / 2 : i)];
                put(static_cast<uint8_t>(four ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte));
            }
            pos += padded;
        }
    }
    // After an early end of bitmap this hands on the unfinished row, then blank rows for the rest.
    finishRowsBefore(height);
    input.offset = pos;
}

}  // namespace codec
