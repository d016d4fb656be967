#include "draw/composite_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "draw/composite_bytes.h"
#include "draw/draw_pixel.h"
#include "image/image.h"
#include "transform/bytes_per_pixel.h"

namespace codec {

namespace {

// srcStart + trunc((srcSize / dstSize) * i) for i in 0..dstSize - 1.
std::vector<int> sourceTable(int srcStart, int srcSize, int dstSize) {
    std::vector<int> table(std::max(dstSize, 0));
    const double scale = static_cast<double>(srcSize) / dstSize;
    for (int i = 0; i < dstSize; ++i) {
        table[i] = srcStart + static_cast<int>(std::trunc(scale * i));
    }
    return table;
}

bool inside(int v, int size) {
    return v >= 0 && v < size;
}

// Calls put(x, y, pixel) for every destination pixel inside `dst` whose source pixel lies
// inside `src`, with the source pixel itself (so palette indices reach put); a source without
// pixel data gives an empty colour everywhere.
template <class Put>
void forEachMappedPixel(const Image& dst, const Image& src, const std::vector<int>& xs,
                        const std::vector<int>& ys, int dstX, int dstY, Put put) {
    const Color none{};            // what a source without pixels draws
    Pixel p = src.getPixel(0, 0);  // one reading cursor, moved per pixel
    for (size_t i = 0; i < ys.size(); ++i) {
        const int64_t y = dstY + static_cast<int64_t>(i);
        if (y < 0 || y >= dst.height()) continue;
        for (size_t j = 0; j < xs.size(); ++j) {
            const int64_t x = dstX + static_cast<int64_t>(j);
            if (!dst.isBoundsSafe(x, y)) continue;
            if (src.data() == nullptr) {
                put(x, y, none);
            } else if (inside(xs[j], src.width()) && inside(ys[i], src.height())) {
                p.setPosition(xs[j], ys[i]);
                put(x, y, p);
            }
        }
    }
}

void directComposite(Image& dst, const Image& src, const std::vector<int>& xs,
                     const std::vector<int>& ys, int dstX, int dstY) {
    const int bpp = bytesPerPixel(src);
    if (bpp > 0 && bpp == bytesPerPixel(dst) && src.format() == dst.format() &&
        src.hasPalette() == dst.hasPalette() && dstX >= 0 && dstY >= 0) {
        const auto from = src.toUint8List();
        const auto to = dst.toUint8List();
        const size_t srcStride = src.rowStride();
        const size_t dstStride = dst.rowStride();
        const int columns = std::min<int64_t>(xs.size(), int64_t{dst.width()} - dstX);
        for (size_t i = 0; i < ys.size() && dstY + static_cast<int64_t>(i) < dst.height(); ++i) {
            if (!inside(ys[i], src.height())) continue;
            const uint8_t* srow = from.data() + ys[i] * srcStride;
            uint8_t* drow = to.data() + (dstY + i) * dstStride + static_cast<size_t>(dstX) * bpp;
            for (int j = 0; j < columns; ++j) {
                if (!inside(xs[j], src.width())) continue;
                std::memcpy(drow + static_cast<size_t>(j) * bpp,
                            srow + static_cast<size_t>(xs[j]) * bpp, bpp);
            }
        }
        return;
    }
    forEachMappedPixel(dst, src, xs, ys, dstX, dstY,
                       [&dst](int64_t x, int64_t y, const auto& c) { dst.setPixel(x, y, c); });
}

// The 8-bit byte path of the alpha mode applies where both images are 8-bit without palette.
bool alphaBytes(Image& dst, const Image& src, const std::vector<int>& xs,
                const std::vector<int>& ys, int dstX, int dstY) {
    if (dst.data() == nullptr || src.data() == nullptr) return false;
    if (dst.format() != Format::uint8 || src.format() != Format::uint8 || dst.hasPalette() ||
        src.hasPalette() || dst.data()->numChannels() < 1 || src.data()->numChannels() < 1) {
        return false;
    }
    // Source positions outside the source are skipped; the tables are monotonic, so that is
    // a contiguous run of rows and columns.
    auto inRange = [](const std::vector<int>& t, int size, size_t& begin, size_t& end) {
        begin = 0;
        while (begin < t.size() && !inside(t[begin], size)) ++begin;
        end = begin;
        while (end < t.size() && inside(t[end], size)) ++end;
    };
    size_t jb, je, ib, ie;
    inRange(xs, src.width(), jb, je);
    inRange(ys, src.height(), ib, ie);
    if (jb >= je || ib >= ie) return true;
    const ByteLayout from{src.width(), src.height(), src.data()->numChannels(),
                          static_cast<ptrdiff_t>(src.rowStride())};
    const ByteLayout to{dst.width(), dst.height(), dst.data()->numChannels(),
                        static_cast<ptrdiff_t>(dst.rowStride())};
    alphaCompositeBytes(src.toUint8List(), from, std::span(xs).subspan(jb, je - jb),
                        std::span(ys).subspan(ib, ie - ib), dst.toUint8List(), to,
                        dstX + static_cast<int>(jb), dstY + static_cast<int>(ib));
    return true;
}

}  // namespace

Image& compositeImage(Image& dst, const Image& src, const CompositeOptions& options) {
    const int dstX = options.dstX.value_or(0);
    const int dstY = options.dstY.value_or(0);
    const int srcX = options.srcX.value_or(0);
    const int srcY = options.srcY.value_or(0);
    const int dstW = options.dstW.value_or(std::min(dst.width(), src.width()));
    const int dstH = options.dstH.value_or(std::min(dst.height(), src.height()));
    // With neither size given, a source larger than the destination is cut to it, one to one,
    // rather than squeezed into it.
    const int srcW = options.srcW.value_or(options.dstW ? src.width() : dstW);
    const int srcH = options.srcH.value_or(options.dstH ? src.height() : dstH);
    const BlendMode blend = options.blend;

    if (blend != BlendMode::direct && dst.hasPalette()) dst = dst.convert(dst.numChannels());

    const std::vector<int> ys = sourceTable(srcY, srcH, dstH);
    const std::vector<int> xs = sourceTable(srcX, srcW, dstW);
    if (blend == BlendMode::direct) {
        directComposite(dst, src, xs, ys, dstX, dstY);
        return dst;
    }
    if (blend == BlendMode::alpha && alphaBytes(dst, src, xs, ys, dstX, dstY)) return dst;

    forEachMappedPixel(
        dst, src, xs, ys, dstX, dstY,
        [&dst, blend](int64_t x, int64_t y, const auto& c) { drawPixel(dst, x, y, c, blend); });
    return dst;
}

}  // namespace codec
