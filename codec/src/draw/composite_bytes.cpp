/*
 * Blends 8-bit source pixels over destination bytes in place. The entry function checks both
 * layouts, clips the destination rectangle and verifies the source positions it will use, then
 * packs everything into a Job. A row loop chosen by the two channel counts does the blending and
 * makes no bounds checks of its own, so those steps must come first.
 */
#include "draw/composite_bytes.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace codec {

namespace {

// The channel setters of 8-bit pixels: the value times 255, clamped to 0..255, truncated.
inline uint8_t storeNormalized(double v) {
    const double x = v * 255.0;
    // The negated test also sends NaN to 0, keeping it away from the cast. Truncation makes 0.5
    // store 127.
    if (!(x > 0)) return 0;
    if (x >= 255) return 255;
    return static_cast<uint8_t>(x);
}

// Precomputes i / 255.0 for every byte value, which spares the pixel loop those divisions.
struct Norm {
    std::array<double, 256> value{};
    Norm() {
        for (int i = 0; i < 256; ++i) value[i] = i / 255.0;
    }
};

// The field order matters: compositeRows unpacks the fields by position and alphaCompositeBytes
// fills them the same way. The spans and pointers are borrowed for the call. The begin and end
// values are half-open ranges of indices into xs and ys, not destination coordinates.
struct Job {
    const uint8_t* src;
    ByteLayout srcLayout;
    std::span<const int> xs;
    std::span<const int> ys;
    uint8_t* dst;
    ByteLayout dstLayout;
    int dstX, dstY, jBegin, jEnd, iBegin, iEnd;
};

// A positive kSrc or kDst fixes the channel count at compile time, so the channel tests in the
// pixel loop can be resolved then; 0 reads the count from the layout.
template <int kSrc, int kDst>
void compositeRows(const Job& job) {
    const auto& [srcBytes, src, xs, ys, dstBytes, dst, dstX, dstY, jBegin, jEnd, iBegin, iEnd] =
        job;
    static const Norm norm;
    const int sc = kSrc > 0 ? kSrc : src.channels;
    const int dc = kDst > 0 ? kDst : dst.channels;
    const bool srcAlpha = sc == 2 || sc >= 4;
    for (int i = iBegin; i < iEnd; ++i) {
        const uint8_t* srow = srcBytes + ys[i] * src.stride;
        uint8_t* drow = dstBytes + (dstY + i) * dst.stride;
        for (int j = jBegin; j < jEnd; ++j) {
            // Widening before the multiplication keeps the byte offset from overflowing int.
            const uint8_t* s = srow + static_cast<ptrdiff_t>(xs[j]) * sc;
            // Overlay: grey sources read as red, green and blue at once.
            const uint8_t sr = s[0];
            const uint8_t sg = sc >= 3 ? s[1] : s[0];
            const uint8_t sb = sc >= 3 ? s[2] : s[0];
            const double oa = srcAlpha ? norm.value[sc == 2 ? s[1] : s[3]] : 1.0;
            // A fully transparent source pixel leaves every destination byte as it was, including
            // colour hidden under zero alpha.
            if (oa == 0) continue;
            uint8_t* d = drow + static_cast<ptrdiff_t>(dstX + j) * dc;
            const uint8_t dr = d[0];
            const uint8_t dg = dc >= 3 ? d[1] : d[0];
            const uint8_t db = dc >= 3 ? d[2] : d[0];
            const double ba = dc == 2 ? norm.value[d[1]] : dc >= 4 ? norm.value[d[3]] : 1.0;
            // Colours are weighted by alpha, summed and divided by the resulting alpha. With both
            // alphas at byte 51 (0.2), a = 0.2 + 0.2 * 0.8 = 0.36, and red 255 over red 0 gives
            // 0.2 / 0.36, about 0.556, stored as 141.
            const double a = oa + ba * (1 - oa);
            const double inverse = a > 0 ? 1 / a : 0;
            const double r = (norm.value[sr] * oa + norm.value[dr] * ba * (1 - oa)) * inverse;
            const double g = (norm.value[sg] * oa + norm.value[dg] * ba * (1 - oa)) * inverse;
            const double b = (norm.value[sb] * oa + norm.value[db] * ba * (1 - oa)) * inverse;
            // The setters by channel count: one channel keeps red; two channels write red, green
            // and blue all into channel 0, so blue is what stays.
            if (dc == 1) {
                d[0] = storeNormalized(r);
            } else if (dc == 2) {
                d[0] = storeNormalized(b);
                d[1] = storeNormalized(a);
            } else {
                d[0] = storeNormalized(r);
                d[1] = storeNormalized(g);
                d[2] = storeNormalized(b);
                // Channels past the fourth keep their destination bytes.
                if (dc >= 4) d[3] = storeNormalized(a);
            }
        }
    }
}

using RowsFn = void (*)(const Job&);

template <int kSrc>
RowsFn pickDst(int dc) {
    switch (dc) {
        case 1:
            return compositeRows<kSrc, 1>;
        case 2:
            return compositeRows<kSrc, 2>;
        case 3:
            return compositeRows<kSrc, 3>;
        case 4:
            return compositeRows<kSrc, 4>;
        default:
            return compositeRows<kSrc, 0>;
    }
}

// Turns the two run-time counts into template arguments, source first and destination in pickDst.
// Counts above four share the general loop through 0.
RowsFn pick(int sc, int dc) {
    switch (sc) {
        case 1:
            return pickDst<1>(dc);
        case 2:
            return pickDst<2>(dc);
        case 3:
            return pickDst<3>(dc);
        case 4:
            return pickDst<4>(dc);
        default:
            return pickDst<0>(dc);
    }
}

bool layoutOk(size_t size, const ByteLayout& im) {
    if (im.width < 0 || im.height < 0 || im.channels <= 0) return false;
    // An empty image passes whatever its stride or byte count, as it has no pixels to reach.
    if (im.width == 0 || im.height == 0) return true;
    const ptrdiff_t row = static_cast<ptrdiff_t>(im.width) * im.channels;
    // The last row needs only its pixels, not a full stride: width 3, 3 channels, stride 12 and
    // height 2 need 12 + 9 = 21 bytes.
    return im.stride >= row && static_cast<size_t>((im.height - 1) * im.stride + row) <= size;
}

}  // namespace

void alphaCompositeBytes(std::span<const uint8_t> srcBytes, const ByteLayout& src,
                         std::span<const int> xs, std::span<const int> ys,
                         std::span<uint8_t> dstBytes, const ByteLayout& dst, int dstX, int dstY) {
    if (!layoutOk(srcBytes.size(), src) || !layoutOk(dstBytes.size(), dst)) {
        throw std::out_of_range("alphaCompositeBytes: pixels outside the bytes");
    }
    const int64_t dstW = static_cast<int64_t>(xs.size());
    const int64_t dstH = static_cast<int64_t>(ys.size());
    // The part of the destination rectangle inside the destination.
    const int64_t jBegin = std::clamp<int64_t>(-int64_t{dstX}, 0, dstW);
    // For dstX = -2, five columns and a destination width of 10, the range is 2 to 5; for dstX = 7
    // it is 0 to 3. Using jBegin as the lower limit leaves an empty range when the rectangle lies
    // wholly outside. The 64-bit arithmetic keeps extreme offsets from overflowing.
    const int64_t jEnd = std::clamp<int64_t>(int64_t{dst.width} - dstX, jBegin, dstW);
    const int64_t iBegin = std::clamp<int64_t>(-int64_t{dstY}, 0, dstH);
    const int64_t iEnd = std::clamp<int64_t>(int64_t{dst.height} - dstY, iBegin, dstH);
    // Returning here means that source positions go unchecked when nothing is visible.
    if (jBegin >= jEnd || iBegin >= iEnd) return;
    // Only positions that will be read are checked, and all of them before the first write, so an
    // exception leaves the destination unchanged.
    for (int64_t j = jBegin; j < jEnd; ++j) {
        if (xs[j] < 0 || xs[j] >= src.width) throw std::out_of_range("alphaCompositeBytes: column");
    }
    for (int64_t i = iBegin; i < iEnd; ++i) {
        if (ys[i] < 0 || ys[i] >= src.height) throw std::out_of_range("alphaCompositeBytes: row");
    }
    const Job job{srcBytes.data(),
                  src,
                  xs,
                  ys,
                  dstBytes.data(),
                  dst,
                  dstX,
                  dstY,
                  static_cast<int>(jBegin),
                  static_cast<int>(jEnd),
                  static_cast<int>(iBegin),
                  static_cast<int>(iEnd)};
    pick(src.channels, dst.channels)(job);
}

}  // namespace codec
