/*
 * Converts whole images in bulk where the layouts allow it. convertBytes picks the route: a
 * palette source has its entries converted once into a table that the pixels then copy from, while
 * 8-bit sources of one to four channels run through loops specialised by channel count. Other
 * combinations return false before anything is written to dst, leaving the conversion to the
 * caller.
 */
#include "image/convert_bytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "color/channel_store.h"
#include "image/convert_color.h"
#include "image/pixel.h"
#include "util/color_util.h"

namespace codec {

namespace {

// One 8-bit pixel of cn channels into n channels, by the rules of convertColor with equal
// source and target formats (so every value passes unchanged).
template <int CN>
void convertPixel(const uint8_t* s, uint8_t* d, int n, uint8_t alpha) {
    // Sources with one or two channels already carry grey in the first; otherwise the luminance is
    // rounded down, not to nearest.
    auto grey = [&]() -> uint8_t {
        if constexpr (CN < 3) {
            return s[0];
        } else {
            return static_cast<uint8_t>(std::floor(getLuminance(s[0], s[1], s[2])));
        }
    };
    if (n == 1) {
        d[0] = grey();
    } else if (n == 2) {
        d[0] = grey();
        if constexpr (CN == 2) {
            d[1] = s[1];
        } else if constexpr (CN == 4) {
            d[1] = s[3];
        } else {
            d[1] = 255;  // no alpha channel: opaque
        }
    } else if (CN >= n) {
        for (int i = 0; i < n; ++i) d[i] = s[i];
    } else if constexpr (CN == 2) {
        // Only n of 3 or more gets here, so grey fills the three colours and the source's own
        // alpha is kept.
        d[0] = d[1] = d[2] = s[0];
        if (n == 4) d[3] = s[1];
    } else {
        for (int i = 0; i < CN; ++i) d[i] = s[i];
        // Only one or three source channels reach this. Grey is repeated into the missing colours,
        // and the fourth channel takes the caller's alpha.
        for (int i = CN; i < n; ++i) d[i] = i == 3 ? alpha : (CN == 1 ? s[0] : 0);
    }
}

template <int CN>
void convertDirect(const ImageData& src, ImageData& dst, uint8_t alpha) {
    const int n = dst.numChannels();
    // Both images are walked as one unbroken run of pixels, which relies on rows without padding.
    // Widening before the multiplication keeps large sizes from overflowing int.
    const size_t pixels = static_cast<size_t>(src.width()) * static_cast<size_t>(src.height());
    const uint8_t* s = src.data();
    uint8_t* d = dst.data();
    for (size_t i = 0; i < pixels; ++i, s += CN, d += n) convertPixel<CN>(s, d, n, alpha);
}

// The palette index of pixel x of a row of palette storage.
inline uint32_t indexAt(const uint8_t* row, Format format, int64_t x) {
    // Packed pixels start at the high bits of a byte. For uint2, x = 5 is in byte 1 and is shifted
    // down by 4.
    switch (format) {
        case Format::uint1:
            return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case Format::uint2:
            return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
        case Format::uint4:
            return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
        case Format::uint8:
            return row[x];
        default:
            return loadElement<uint16_t>(row, static_cast<size_t>(x));
    }
}

// Every palette entry converted once through the pixel path, plus one entry for the indices
// beyond the table (which read as 0, alpha opaque); the pixels then copy their entry.
void convertIndexed(const ImageData& src, ImageData& dst, double alpha) {
    const size_t entryBytes =
        static_cast<size_t>(dst.numChannels()) * formatElementBytes(dst.format());
    // The extra entry exists only if the format can express such an index: 3 colours in uint2 give
    // 3, so index 3 is beyond the table, while 256 colours in uint8 give 255, the last real
    // colour.
    const uint32_t beyond = static_cast<uint32_t>(
        std::min<int64_t>(src.palette()->numColors(), formatMaxValue(src.format())));
    std::vector<uint8_t> table((beyond + 1) * entryBytes);
    // A single 16-bit pixel on the shared palette can hold every index the loop sets, whatever the
    // source's own depth.
    ImageData index(Format::uint16, 1, 1, src.sharedPalette());
    ImageData entry(dst.format(), 1, 1, dst.numChannels());
    Pixel in = index.getPixel(0, 0);
    Pixel out = entry.getPixel(0, 0);
    for (uint32_t i = 0; i <= beyond; ++i) {
        in.setIndex(i);
        convertColor(in, out, alpha);
        if (entryBytes > 0) std::memcpy(&table[i * entryBytes], entry.data(), entryBytes);
    }
    for (int y = 0; y < src.height(); ++y) {
        const uint8_t* s = src.row(y);
        uint8_t* d = dst.row(y);
        for (int64_t x = 0; x < src.width(); ++x, d += entryBytes) {
            // Every index past the table lands on the one extra entry, which also keeps the copy
            // inside the table.
            const uint32_t i = std::min(indexAt(s, src.format(), x), beyond);
            std::memcpy(d, &table[i * entryBytes], entryBytes);
        }
    }
}

}  // namespace

bool convertBytes(const ImageData& src, ImageData& dst, double alpha) {
    // Entries are copied as whole bytes, so a target with several pixels per byte cannot be
    // written this way.
    if (dst.hasPalette() || isSubByteFormat(dst.format()) || src.width() != dst.width() ||
        src.height() != dst.height()) {
        return false;
    }
    if (src.hasPalette()) {
        convertIndexed(src, dst, alpha);
        return true;
    }
    if (src.format() != Format::uint8 || dst.format() != Format::uint8) return false;
    const auto a = static_cast<uint8_t>(truncClamp(alpha, 0, 255));
    switch (src.numChannels()) {
        case 1:
            convertDirect<1>(src, dst, a);
            return true;
        case 2:
            convertDirect<2>(src, dst, a);
            return true;
        case 3:
            convertDirect<3>(src, dst, a);
            return true;
        case 4:
            convertDirect<4>(src, dst, a);
            return true;
        default:
            return false;
    }
}

}  // namespace codec
