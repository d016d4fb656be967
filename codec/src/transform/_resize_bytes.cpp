/*
 * Resizes interleaved 8-bit pixels, either by averaging blocks or by picking single source pixels,
 * from a source whose row and column steps express its orientation. Small per-axis tables drive
 * both: averageBytes builds its spans itself, while nearestBytes receives its column and row
 * tables from the caller. Each checks the destination before writing and then enters a loop
 * specialised for common pixel sizes. Averaging follows the stored rows even when the orientation
 * swaps the axes, and adjusts where the output goes instead.
 */
#include "transform/_resize_bytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace codec {

// Output k covers the half-open source range from trunc(k * scale) to trunc((k + 1) * scale),
// widened to one pixel when both ends agree. Scale 2.5 gives 0..2 and 2..5, which meet without
// overlapping; scale 0.5 makes outputs 0 and 1 both read pixel 0.
AverageSpans averageSpans(int outputCount, double scale, int sourceCount) {
    AverageSpans spans;
    spans.start.resize(std::max(outputCount, 0));
    spans.end.resize(std::max(outputCount, 0));
    for (int k = 0; k < outputCount; ++k) {
        int a = static_cast<int>(std::trunc(k * scale));
        int b = static_cast<int>(std::trunc((k + 1) * scale));
        if (b == a) b = a + 1;
        // With the scale taken from the frame's own size these never move; they keep a block
        // inside the source whatever scale a caller passes.
        a = std::clamp(a, 0, std::max(sourceCount - 1, 0));
        // The lower bound a + 1 keeps a span from being empty, which averageWalk needs because it
        // divides by the block's area.
        b = std::clamp(b, a + 1, std::max(sourceCount, a + 1));
        spans.start[k] = a;
        spans.end[k] = b;
    }
    return spans;
}

// Entry i is i * sourceCount / outputCount rounded down, so it stays below a positive sourceCount:
// 10 to 4 gives 0, 2, 5, 7. The product is formed in 64 bits because it can exceed int.
std::vector<int> nearestTable(int sourceCount, int outputCount) {
    std::vector<int> table(std::max(outputCount, 0));
    for (int i = 0; i < outputCount; ++i) {
        table[i] = static_cast<int>(static_cast<int64_t>(sourceCount) * i / outputCount);
    }
    return table;
}

namespace {

void checkDestination(std::span<uint8_t> dst, ptrdiff_t dstStride, int width, int height, int bpp) {
    if (width <= 0 || height <= 0) return;
    // The last row needs its pixels but not its padding: 3 rows of 10 bytes at stride 16 need 42
    // bytes. A negative stride fails the first test, so the cast to size_t never sees a negative
    // size.
    if (dstStride < static_cast<ptrdiff_t>(width) * bpp ||
        static_cast<size_t>((height - 1) * dstStride + static_cast<ptrdiff_t>(width) * bpp) >
            dst.size()) {
        throw std::out_of_range("resize: destination too small");
    }
}

// One pass over the stored rows. The outer axis is the one whose step is a stored row, the inner
// one steps by pixels along a stored row; `acc` holds the sums of one outer block.
template <int kChannels, typename Acc>
void averageWalk(const OrientedSource& src, int channelsArg, uint8_t* dst, ptrdiff_t dstStride,
                 const AverageSpans& outer, ptrdiff_t outerStep, const AverageSpans& inner,
                 ptrdiff_t innerStep, bool outerIsY) {
    // A kChannels of 0 means the count is known only at run time; otherwise it is a constant the
    // compiler can use to unroll the channel loops.
    const int ch = kChannels > 0 ? kChannels : channelsArg;
    const size_t innerCount = inner.start.size();
    std::vector<Acc> acc(innerCount * ch);
    const uint8_t* data = src.bytes.data() + src.base;
    for (size_t p = 0; p < outer.start.size(); ++p) {
        std::fill(acc.begin(), acc.end(), Acc{0});
        for (int u = outer.start[p]; u < outer.end[p]; ++u) {
            const uint8_t* line = data + u * outerStep;
            Acc* a = acc.data();
            for (size_t q = 0; q < innerCount; ++q, a += ch) {
                // Each block seeks its own start, since spans can overlap when enlarging and the
                // previous block's end is then not the next one's start.
                const uint8_t* px = line + inner.start[q] * innerStep;
                for (int v = inner.start[q]; v < inner.end[q]; ++v, px += innerStep) {
                    for (int c = 0; c < ch; ++c) a[c] += px[c];
                }
            }
        }
        const int64_t outerLen = outer.end[p] - outer.start[p];
        const Acc* a = acc.data();
        for (size_t q = 0; q < innerCount; ++q, a += ch) {
            const int64_t n = outerLen * (inner.end[q] - inner.start[q]);
            // Multiplying by the reciprocal and truncating drops the fraction: a 2 x 2 block
            // summing to 1019 gives 254, not 255.
            const double recip = 1.0 / static_cast<double>(n);
            // One outer block yields one output row when the outer axis is y, and one output
            // column when the axes are swapped.
            uint8_t* out = outerIsY ? dst + p * dstStride + q * ch : dst + q * dstStride + p * ch;
            for (int c = 0; c < ch; ++c) {
                out[c] =
                    static_cast<uint8_t>(static_cast<int64_t>(static_cast<double>(a[c]) * recip));
            }
        }
    }
}

template <typename Acc>
void averageDispatch(int channels, const OrientedSource& src, uint8_t* dst, ptrdiff_t dstStride,
                     const AverageSpans& outer, ptrdiff_t outerStep, const AverageSpans& inner,
                     ptrdiff_t innerStep, bool outerIsY) {
    switch (channels) {
        case 1:
            return averageWalk<1, Acc>(src, 1, dst, dstStride, outer, outerStep, inner, innerStep,
                                       outerIsY);
        case 2:
            return averageWalk<2, Acc>(src, 2, dst, dstStride, outer, outerStep, inner, innerStep,
                                       outerIsY);
        case 3:
            return averageWalk<3, Acc>(src, 3, dst, dstStride, outer, outerStep, inner, innerStep,
                                       outerIsY);
        case 4:
            return averageWalk<4, Acc>(src, 4, dst, dstStride, outer, outerStep, inner, innerStep,
                                       outerIsY);
        default:
            // Other channel counts share the run-time version, which gives the same result.
            return averageWalk<0, Acc>(src, channels, dst, dstStride, outer, outerStep, inner,
                                       innerStep, outerIsY);
    }
}

int maxSpan(const AverageSpans& spans) {
    int m = 0;
    for (size_t i = 0; i < spans.start.size(); ++i) m = std::max(m, spans.end[i] - spans.start[i]);
    return m;
}

}  // namespace

void averageBytes(const OrientedSource& src, int channels, std::span<uint8_t> dst,
                  ptrdiff_t dstStride, int width, int height, double xScale, double yScale) {
    if (width <= 0 || height <= 0 || channels <= 0) return;
    // The walk reads `channels` consecutive bytes at each pixel, so the stored pixel size has to
    // agree.
    if (src.bpp != channels) throw std::invalid_argument("averageBytes: channel count mismatch");
    checkDestination(dst, dstStride, width, height, channels);
    // An empty source leaves the destination untouched; averageSpans would still return one-pixel
    // spans for it, and the walk would read them.
    if (src.width <= 0 || src.height <= 0) return;
    const AverageSpans xs = averageSpans(width, xScale, src.width);
    const AverageSpans ys = averageSpans(height, yScale, src.height);
    // Upright rows are stored rows unless the orientation swaps the axes.
    const bool outerIsY = !src.swapsAxes();
    // Spans and steps are swapped together, so each axis keeps its own step.
    const AverageSpans& outer = outerIsY ? ys : xs;
    const AverageSpans& inner = outerIsY ? xs : ys;
    const ptrdiff_t outerStep = outerIsY ? src.rowStep : src.colStep;
    const ptrdiff_t innerStep = outerIsY ? src.colStep : src.rowStep;
    // 32-bit sums suffice while no block can reach 2^32 / 255 pixels.
    const int64_t maxBlock = static_cast<int64_t>(maxSpan(xs)) * maxSpan(ys);
    // The test uses the largest possible sum: a 4096 x 4096 block reaches 4278190080 and fits, a
    // 4112 x 4112 one needs 64 bits.
    if (maxBlock * 255 <= std::numeric_limits<uint32_t>::max()) {
        averageDispatch<uint32_t>(channels, src, dst.data(), dstStride, outer, outerStep, inner,
                                  innerStep, outerIsY);
    } else {
        averageDispatch<uint64_t>(channels, src, dst.data(), dstStride, outer, outerStep, inner,
                                  innerStep, outerIsY);
    }
}

namespace {

template <int kBpp>
void nearestRows(const OrientedSource& src, uint8_t* dst, ptrdiff_t dstStride,
                 const std::vector<ptrdiff_t>& colOffsets, std::span<const int> ys) {
    const int bpp = kBpp > 0 ? kBpp : src.bpp;
    const uint8_t* data = src.bytes.data();
    for (size_t j = 0; j < ys.size(); ++j) {
        const uint8_t* row = data + src.row(ys[j]);
        uint8_t* out = dst + j * dstStride;
        for (ptrdiff_t off : colOffsets) {
            std::memcpy(out, row + off, bpp);
            out += bpp;
        }
    }
}

}  // namespace

void nearestBytes(const OrientedSource& src, std::span<uint8_t> dst, ptrdiff_t dstStride,
                  std::span<const int> xs, std::span<const int> ys) {
    const int width = static_cast<int>(xs.size());
    const int height = static_cast<int>(ys.size());
    if (width == 0 || height == 0) return;
    checkDestination(dst, dstStride, width, height, src.bpp);
    // Every table entry is checked before the first copy, since the copying loops check nothing; a
    // bad entry therefore throws with the destination unchanged. Entries may repeat or come in any
    // order.
    for (int x : xs) {
        if (x < 0 || x >= src.width) throw std::out_of_range("nearestBytes: column outside");
    }
    for (int y : ys) {
        if (y < 0 || y >= src.height) throw std::out_of_range("nearestBytes: row outside");
    }
    std::vector<ptrdiff_t> colOffsets(width);
    // Column offsets are the same for each row, so they are multiplied out once, relative to the
    // row's start.
    for (int k = 0; k < width; ++k) colOffsets[k] = xs[k] * src.colStep;
    // A fixed size lets memcpy become a few plain moves; other sizes, 2 bytes included, pass
    // src.bpp at run time.
    switch (src.bpp) {
        case 1:
            return nearestRows<1>(src, dst.data(), dstStride, colOffsets, ys);
        case 3:
            return nearestRows<3>(src, dst.data(), dstStride, colOffsets, ys);
        case 4:
            return nearestRows<4>(src, dst.data(), dstStride, colOffsets, ys);
        default:
            return nearestRows<0>(src, dst.data(), dstStride, colOffsets, ys);
    }
}

}  // namespace codec
