#include "transform/resize_bytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "util/thread_pool.h"

namespace codec {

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
        b = std::clamp(b, a + 1, std::max(sourceCount, a + 1));
        spans.start[k] = a;
        spans.end[k] = b;
    }
    return spans;
}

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
    if (dstStride < static_cast<ptrdiff_t>(width) * bpp ||
        static_cast<size_t>((height - 1) * dstStride + static_cast<ptrdiff_t>(width) * bpp) >
            dst.size()) {
        throw std::out_of_range("resize: destination too small");
    }
}

// column[i] += row[i]. The two never overlap, and the blocks of 16 have a fixed trip count,
// which lets the compiler vectorise the loop at -O2.
template <typename ColAcc>
void addRow(ColAcc* __restrict column, const uint8_t* __restrict row, size_t count) {
    constexpr size_t kBlock = 16;
    size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        for (size_t k = 0; k < kBlock; ++k) {
            column[i + k] = static_cast<ColAcc>(column[i + k] + row[i + k]);
        }
    }
    for (; i < count; ++i) column[i] = static_cast<ColAcc>(column[i] + row[i]);
}

// The least source bytes worth a part of its own on the shared pool.
constexpr size_t kMinPartBytes = size_t{1} << 20;

// Two passes per outer block: the stored rows of the block are summed byte by byte into
// `column` (a straight loop over whole rows), then each inner block is summed from `column`.
// The outer axis is the one whose step is a stored row; the inner one steps by pixels along a
// stored row, forwards or (mirrored) backwards. ColAcc holds the sum over one block's rows, Acc
// the sum over a whole block. Outer blocks are independent, so a large source is split into
// runs of them on the shared pool, each with a column of its own.
template <int kChannels, typename ColAcc, typename Acc>
void averageWalk(const OrientedSource& src, int channelsArg, uint8_t* dst, ptrdiff_t dstStride,
                 const AverageSpans& outer, ptrdiff_t outerStep, const AverageSpans& inner,
                 int innerSourceCount, bool reversed, bool outerIsY) {
    const int ch = kChannels > 0 ? kChannels : channelsArg;
    const size_t innerCount = inner.start.size();
    const size_t outerCount = outer.start.size();
    const size_t rowBytes = static_cast<size_t>(innerSourceCount) * ch;
    const uint8_t* data = src.bytes.data() + src.base;
    // The byte offset of the stored row's first pixel from upright inner index 0.
    const ptrdiff_t rowStart = reversed ? -static_cast<ptrdiff_t>(innerSourceCount - 1) * ch : 0;
    auto walk = [&](size_t pBegin, size_t pEnd) {
        std::vector<ColAcc> column(rowBytes);
        for (size_t p = pBegin; p < pEnd; ++p) {
            std::fill(column.begin(), column.end(), ColAcc{0});
            for (int u = outer.start[p]; u < outer.end[p]; ++u) {
                addRow(column.data(), data + u * outerStep + rowStart, rowBytes);
            }
            const int64_t outerLen = outer.end[p] - outer.start[p];
            for (size_t q = 0; q < innerCount; ++q) {
                Acc sums[kChannels > 0 ? kChannels : 8] = {};
                std::vector<Acc> wide;
                Acc* a = sums;
                if (kChannels == 0 && ch > 8) {
                    wide.assign(ch, Acc{0});
                    a = wide.data();
                }
                for (int v = inner.start[q]; v < inner.end[q]; ++v) {
                    const ColAcc* col =
                        column.data() + (reversed ? innerSourceCount - 1 - v : v) * ch;
                    for (int c = 0; c < ch; ++c) a[c] += col[c];
                }
                const int64_t n = outerLen * (inner.end[q] - inner.start[q]);
                const double recip = 1.0 / static_cast<double>(n);
                uint8_t* out =
                    outerIsY ? dst + p * dstStride + q * ch : dst + q * dstStride + p * ch;
                for (int c = 0; c < ch; ++c) {
                    out[c] = static_cast<uint8_t>(
                        static_cast<int64_t>(static_cast<double>(a[c]) * recip));
                }
            }
        }
    };
    const size_t sourceBytes =
        rowBytes * static_cast<size_t>(src.swapsAxes() ? src.width : src.height);
    const size_t parts = std::min(
        {sourceBytes / kMinPartBytes, outerCount, static_cast<size_t>(sharedThreadCount())});
    if (parts <= 1) return walk(0, outerCount);
    ThreadPool::shared().run(static_cast<int>(parts), [&](int part) {
        const auto k = static_cast<size_t>(part);
        walk(outerCount * k / parts, outerCount * (k + 1) / parts);
    });
}

template <typename ColAcc, typename Acc>
void averageDispatch(int channels, const OrientedSource& src, uint8_t* dst, ptrdiff_t dstStride,
                     const AverageSpans& outer, ptrdiff_t outerStep, const AverageSpans& inner,
                     int innerSourceCount, bool reversed, bool outerIsY) {
    switch (channels) {
        case 1:
            return averageWalk<1, ColAcc, Acc>(src, 1, dst, dstStride, outer, outerStep, inner,
                                               innerSourceCount, reversed, outerIsY);
        case 2:
            return averageWalk<2, ColAcc, Acc>(src, 2, dst, dstStride, outer, outerStep, inner,
                                               innerSourceCount, reversed, outerIsY);
        case 3:
            return averageWalk<3, ColAcc, Acc>(src, 3, dst, dstStride, outer, outerStep, inner,
                                               innerSourceCount, reversed, outerIsY);
        case 4:
            return averageWalk<4, ColAcc, Acc>(src, 4, dst, dstStride, outer, outerStep, inner,
                                               innerSourceCount, reversed, outerIsY);
        default:
            return averageWalk<0, ColAcc, Acc>(src, channels, dst, dstStride, outer, outerStep,
                                               inner, innerSourceCount, reversed, outerIsY);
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
    if (src.bpp != channels) throw std::invalid_argument("averageBytes: channel count mismatch");
    checkDestination(dst, dstStride, width, height, channels);
    if (src.width <= 0 || src.height <= 0) return;
    const AverageSpans xs = averageSpans(width, xScale, src.width);
    const AverageSpans ys = averageSpans(height, yScale, src.height);
    // Upright rows are stored rows unless the orientation swaps the axes.
    const bool outerIsY = !src.swapsAxes();
    const AverageSpans& outer = outerIsY ? ys : xs;
    const AverageSpans& inner = outerIsY ? xs : ys;
    const ptrdiff_t outerStep = outerIsY ? src.rowStep : src.colStep;
    const ptrdiff_t innerStep = outerIsY ? src.colStep : src.rowStep;
    const int innerSourceCount = outerIsY ? src.width : src.height;
    const bool reversed = innerStep < 0;
    // Sums exact in the narrowest integers that cannot overflow: 16 bits for the rows of a
    // block while they are at most 257, 32 bits for a block below 2^32 / 255 pixels.
    const int64_t maxOuter = maxSpan(outer);
    const int64_t maxBlock = maxOuter * maxSpan(inner);
    const bool narrowColumns = maxOuter * 255 <= std::numeric_limits<uint16_t>::max();
    const bool narrowBlocks = maxBlock * 255 <= std::numeric_limits<uint32_t>::max();
    auto run = [&](auto colTag, auto accTag) {
        using ColAcc = decltype(colTag);
        using Acc = decltype(accTag);
        averageDispatch<ColAcc, Acc>(channels, src, dst.data(), dstStride, outer, outerStep, inner,
                                     innerSourceCount, reversed, outerIsY);
    };
    if (narrowColumns && narrowBlocks) {
        run(uint16_t{}, uint32_t{});
    } else if (narrowColumns) {
        run(uint16_t{}, uint64_t{});
    } else if (narrowBlocks) {
        run(uint32_t{}, uint32_t{});
    } else {
        run(uint64_t{}, uint64_t{});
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
    for (int x : xs) {
        if (x < 0 || x >= src.width) throw std::out_of_range("nearestBytes: column outside");
    }
    for (int y : ys) {
        if (y < 0 || y >= src.height) throw std::out_of_range("nearestBytes: row outside");
    }
    std::vector<ptrdiff_t> colOffsets(width);
    for (int k = 0; k < width; ++k) colOffsets[k] = xs[k] * src.colStep;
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
