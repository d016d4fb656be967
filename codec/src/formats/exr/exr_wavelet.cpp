#include "formats/exr/exr_wavelet.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

namespace codec {

namespace {

// The pair steps turn the low and high values (l, h) into the two original values (a, b): a
// replaces l and b replaces h.
struct Pair14 {
    static void apply(uint16_t& l, uint16_t& h) {
        const int ls = static_cast<int16_t>(l);
        const int hs = static_cast<int16_t>(h);
        const int ai = ls + (hs & 1) + (hs >> 1);
        l = static_cast<uint16_t>(ai);
        h = static_cast<uint16_t>(ai - hs);
    }
};

struct Pair16 {
    static void apply(uint16_t& l, uint16_t& h) {
        const int b = (l - (h >> 1)) & 0xFFFF;
        const int a = (h + b - 32768) & 0xFFFF;
        l = static_cast<uint16_t>(a);
        h = static_cast<uint16_t>(b);
    }
};

// A finest level's blocks as the level loop does them.
template <typename Step>
int64_t levelPlain(uint16_t* row, uint16_t* below, int64_t blocks, int distance) {
    for (int64_t k = 0; k < blocks; ++k) {
        uint16_t* a = row + 2 * distance * k;
        uint16_t* b = a + distance;
        uint16_t* c = below + 2 * distance * k;
        uint16_t* d = c + distance;
        Step::apply(*a, *c);
        Step::apply(*b, *d);
        Step::apply(*a, *b);
        Step::apply(*c, *d);
    }
    return blocks;
}

int64_t waveletLevelPlain(uint16_t* row, uint16_t* below, int64_t blocks, int distance,
                          bool fourteenBits) {
    return fourteenBits ? levelPlain<Pair14>(row, below, blocks, distance)
                        : levelPlain<Pair16>(row, below, blocks, distance);
}

// The level loop, coarsest level first. With p the largest power of two not above
// min(nx, ny), the first level works on blocks of 2p × 2p values whose corners are p apart;
// each next level halves p, down to 1. Inside a level:
// - for each row of block origins y = 0, 2p, 4p, … while y + 2p <= ny, and in it each block
//   origin x = 0, 2p, … while x + 2p <= nx, with corners A = (x, y), B = (x + p, y),
//   C = (x, y + p), D = (x + p, y + p): first the vertical pairs (A, C) and (B, D), then the
//   horizontal pairs (A, B) and (C, D) of their results;
//   after the row's blocks, when nx has the bit p set (an odd column is left over at this
//   level), the vertical pair ((x, y), (x, y + p)) at the first x past the blocks;
// - after the rows, when ny has the bit p set (an odd row is left over), the horizontal pairs
//   ((x, y), (x + p, y)) at the first y past the rows, for every block origin x.
template <typename Step>
void inverse(uint16_t* v, int64_t nx, int64_t ox, int64_t ny, int64_t oy,
             const ExrWaveletKernels& kernels) {
    const int64_t n = std::min(nx, ny);
    int64_t p = 1;
    while (p <= n) p <<= 1;
    p >>= 1;
    int64_t p2 = p;
    p >>= 1;
    while (p >= 1) {
        const int64_t oy1 = oy * p;
        const int64_t oy2 = oy * p2;
        const int64_t ox1 = ox * p;
        const int64_t ox2 = ox * p2;
        const int64_t rowEnd = oy * (ny - p2);
        const int64_t colEnd = ox * (nx - p2);
        int64_t y = 0;
        for (; y <= rowEnd; y += oy2) {
            uint16_t* row = v + y;
            int64_t x = 0;
            if (p <= 4 && ox == 1 && colEnd >= 0) {
                x = ox2 * kernels.level(row, row + oy1, colEnd / ox2 + 1, static_cast<int>(p),
                                        std::is_same_v<Step, Pair14>);
            }
            for (; x <= colEnd; x += ox2) {
                uint16_t* a = row + x;
                uint16_t* b = a + ox1;
                uint16_t* c = a + oy1;
                uint16_t* d = c + ox1;
                Step::apply(*a, *c);
                Step::apply(*b, *d);
                Step::apply(*a, *b);
                Step::apply(*c, *d);
            }
            if (nx & p) Step::apply(row[x], row[x + oy1]);
        }
        if (ny & p) {
            uint16_t* row = v + y;
            for (int64_t x = 0; x <= colEnd; x += ox2) Step::apply(row[x], row[x + ox1]);
        }
        p2 = p;
        p >>= 1;
    }
}

}  // namespace

const KernelSets<ExrWaveletKernels>& exrWaveletKernelSets() {
    static const KernelSets<ExrWaveletKernels> sets = {
        {"plain", CpuLevel::plain, {waveletLevelPlain}},
#if defined(__SSE2__)
        {"sse2", CpuLevel::sse2, {waveletLevelSse2}},
#endif
    };
    return sets;
}

namespace {

const ExrWaveletKernels kExrWaveletKernels = exrWaveletKernelSets().best();

}  // namespace

void ExrWavelet::decode(std::span<uint16_t> values, int64_t start, int64_t nx, int64_t ox,
                        int64_t ny, int64_t oy, int maxValue) {
    decode(values, start, nx, ox, ny, oy, maxValue, kExrWaveletKernels);
}

void ExrWavelet::decode(std::span<uint16_t> values, int64_t start, int64_t nx, int64_t ox,
                        int64_t ny, int64_t oy, int maxValue, const ExrWaveletKernels& kernels) {
    if (nx <= 0 || ny <= 0) return;
    const int64_t last = start + (nx - 1) * ox + (ny - 1) * oy;
    if (start < 0 || ox < 0 || oy < 0 || last >= static_cast<int64_t>(values.size())) {
        throw std::out_of_range("PIZ wavelet outside its block");
    }
    uint16_t* v = values.data() + start;
    if (maxValue < 16384) {
        inverse<Pair14>(v, nx, ox, ny, oy, kernels);
    } else {
        inverse<Pair16>(v, nx, ox, ny, oy, kernels);
    }
}

}  // namespace codec
