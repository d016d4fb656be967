/*
 * Builds the predicted samples of a block from its already decoded neighbours, writing them
 * straight into the work buffer where those neighbours lie. Each public function takes a pointer
 * to the block's top-left sample and finds the row above at -kVP8Bps and the left column at -1, so
 * these must be filled in before the call. The 16 x 16, 8 x 8 chroma and plain 4 x 4 modes share
 * size templates; the directional 4 x 4 modes compute a few smoothed edge values and lay them
 * along diagonals. No state is kept between calls.
 */
#include "formats/webp/vp8_predict.h"

#include <algorithm>
#include <cstring>

namespace codec {

namespace {

// Rounds halves up: 10 and 13 give 24 >> 1 = 12.
inline uint8_t avg2(int a, int b) {
    return static_cast<uint8_t>((a + b + 1) >> 1);
}
// The middle sample counts double, so the argument order matters: 10, 20, 40 gives 92 >> 2 = 23.
inline uint8_t avg3(int a, int b, int c) {
    return static_cast<uint8_t>((a + 2 * b + c + 2) >> 2);
}
inline uint8_t clip255(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// The block helpers take the size as a constant, so that the row moves compile to stores
// rather than library calls.

// Fills a size x size block with one value.
template <int size>
inline void fill(uint8_t* dst, int value) {
    for (int y = 0; y < size; ++y) std::memset(dst + y * kVP8Bps, value, size);
}

// Each sample = above + left - above-left, clamped.
template <int size>
inline void trueMotion(uint8_t* dst) {
    const uint8_t* top = dst - kVP8Bps;
    // Read before the loop and from outside the block, so the writes below cannot disturb it.
    const int topLeft = top[-1];
    for (int y = 0; y < size; ++y) {
        uint8_t* row = dst + y * kVP8Bps;
        // The row's difference is taken once and added to each sample above. With left 100,
        // above-left 40 and above 200 the sum is 260, which the clamp turns into 255; without it
        // the cast would wrap to 4.
        const int left = row[-1] - topLeft;
        for (int x = 0; x < size; ++x) row[x] = clip255(top[x] + left);
    }
}

template <int size>
inline void vertical(uint8_t* dst) {
    // Copies from the row above the block every time, not from the row just written.
    for (int y = 0; y < size; ++y) std::memcpy(dst + y * kVP8Bps, dst - kVP8Bps, size);
}

template <int size>
inline void horizontal(uint8_t* dst) {
    for (int y = 0; y < size; ++y) std::memset(dst + y * kVP8Bps, dst[y * kVP8Bps - 1], size);
}

template <int size>
inline int sumTop(const uint8_t* dst) {
    int s = 0;
    for (int x = 0; x < size; ++x) s += dst[x - kVP8Bps];
    return s;
}

template <int size>
inline int sumLeft(const uint8_t* dst) {
    int s = 0;
    for (int y = 0; y < size; ++y) s += dst[y * kVP8Bps - 1];
    return s;
}

// Writes one value at (x, y) of a 4 x 4 block.
inline void put(uint8_t* dst, int x, int y, uint8_t v) {
    dst[x + y * kVP8Bps] = v;
}

}  // namespace

void dc16(uint8_t* dst) {
    // 16 + 16 samples are averaged, so half of 32 is added before the shift by 5. A sum of 3216
    // gives 3232 >> 5 = 101.
    fill<16>(dst, (sumTop<16>(dst) + sumLeft<16>(dst) + 16) >> 5);
}
void tm16(uint8_t* dst) {
    trueMotion<16>(dst);
}
void ve16(uint8_t* dst) {
    vertical<16>(dst);
}
void he16(uint8_t* dst) {
    horizontal<16>(dst);
}
void dc16NoTop(uint8_t* dst) {
    // With one edge missing only 16 samples remain, so rounding and shift are halved to match; the
    // missing edge is not read at all.
    fill<16>(dst, (sumLeft<16>(dst) + 8) >> 4);
}
void dc16NoLeft(uint8_t* dst) {
    fill<16>(dst, (sumTop<16>(dst) + 8) >> 4);
}
void dc16NoTopLeft(uint8_t* dst) {
    // Without neighbours the block takes the middle of the 8-bit range, so this variant needs
    // nothing set up around it.
    fill<16>(dst, 128);
}

void dc8uv(uint8_t* dst) {
    // The same average for 8 + 8 samples. A call handles one 8 x 8 plane, so U and V each need
    // their own.
    fill<8>(dst, (sumTop<8>(dst) + sumLeft<8>(dst) + 8) >> 4);
}
void tm8uv(uint8_t* dst) {
    trueMotion<8>(dst);
}
void ve8uv(uint8_t* dst) {
    vertical<8>(dst);
}
void he8uv(uint8_t* dst) {
    horizontal<8>(dst);
}
void dc8uvNoTop(uint8_t* dst) {
    fill<8>(dst, (sumLeft<8>(dst) + 4) >> 3);
}
void dc8uvNoLeft(uint8_t* dst) {
    fill<8>(dst, (sumTop<8>(dst) + 4) >> 3);
}
void dc8uvNoTopLeft(uint8_t* dst) {
    fill<8>(dst, 128);
}

void dc4(uint8_t* dst) {
    // Only 8 samples here, hence the shift by 3. There is no variant for a missing edge, so both
    // edges must hold usable values even at the picture border.
    fill<4>(dst, (sumTop<4>(dst) + sumLeft<4>(dst) + 4) >> 3);
}
void tm4(uint8_t* dst) {
    trueMotion<4>(dst);
}

// The sub-block modes below name the samples around the block: P above-left, A..H the row
// above and above-right, I..L the left column.
void ve4(uint8_t* dst) {
    // Unlike the larger vertical mode, the row above is smoothed first. That reads one sample
    // beyond each end, top[-1] and top[4], so the above-right neighbour matters here too.
    const uint8_t* top = dst - kVP8Bps;
    const uint8_t vals[4] = {avg3(top[-1], top[0], top[1]), avg3(top[0], top[1], top[2]),
                             avg3(top[1], top[2], top[3]), avg3(top[2], top[3], top[4])};
    for (int y = 0; y < 4; ++y) std::memcpy(dst + y * kVP8Bps, vals, 4);
}

void he4(uint8_t* dst) {
    const int p = dst[-1 - kVP8Bps];
    const int i = dst[-1], j = dst[-1 + kVP8Bps], k = dst[-1 + 2 * kVP8Bps],
              l = dst[-1 + 3 * kVP8Bps];
    std::memset(dst, avg3(p, i, j), 4);
    std::memset(dst + kVP8Bps, avg3(i, j, k), 4);
    std::memset(dst + 2 * kVP8Bps, avg3(j, k, l), 4);
    // Nothing lies below L, so L is repeated as the third sample.
    std::memset(dst + 3 * kVP8Bps, avg3(k, l, l), 4);
}

void rd4(uint8_t* dst) {
    // The edge is one line of nine samples running from L up to P and on to D. Every diagonal
    // going down to the right takes one smoothed value from it, seven in all, with the one centred
    // on P in the main diagonal.
    const int i = dst[-1], j = dst[-1 + kVP8Bps], k = dst[-1 + 2 * kVP8Bps],
              l = dst[-1 + 3 * kVP8Bps];
    const int p = dst[-1 - kVP8Bps];
    const int a = dst[-kVP8Bps], b = dst[1 - kVP8Bps], c = dst[2 - kVP8Bps], d = dst[3 - kVP8Bps];
    put(dst, 0, 3, avg3(j, k, l));
    const uint8_t e1 = avg3(i, j, k);
    put(dst, 1, 3, e1), put(dst, 0, 2, e1);
    const uint8_t e2 = avg3(p, i, j);
    put(dst, 2, 3, e2), put(dst, 1, 2, e2), put(dst, 0, 1, e2);
    const uint8_t e3 = avg3(a, p, i);
    put(dst, 3, 3, e3), put(dst, 2, 2, e3), put(dst, 1, 1, e3), put(dst, 0, 0, e3);
    const uint8_t e4 = avg3(b, a, p);
    put(dst, 3, 2, e4), put(dst, 2, 1, e4), put(dst, 1, 0, e4);
    const uint8_t e5 = avg3(c, b, a);
    put(dst, 3, 1, e5), put(dst, 2, 0, e5);
    put(dst, 3, 0, avg3(d, c, b));
}

void vr4(uint8_t* dst) {
    // A steeper direction: a value moves one column to the right for every two rows down. Rows 0
    // and 1 therefore begin with two- and three-sample averages, and rows 2 and 3 repeat them
    // shifted by one. L is not used.
    const int i = dst[-1], j = dst[-1 + kVP8Bps], k = dst[-1 + 2 * kVP8Bps];
    const int p = dst[-1 - kVP8Bps];
    const int a = dst[-kVP8Bps], b = dst[1 - kVP8Bps], c = dst[2 - kVP8Bps], d = dst[3 - kVP8Bps];
    // The two lowest samples of the first column have no source in the row above and take theirs
    // from the left column.
    put(dst, 0, 3, avg3(k, j, i));
    put(dst, 0, 2, avg3(j, i, p));
    const uint8_t e1 = avg3(i, p, a);
    put(dst, 1, 3, e1), put(dst, 0, 1, e1);
    const uint8_t e2 = avg2(p, a);
    put(dst, 1, 2, e2), put(dst, 0, 0, e2);
    const uint8_t e3 = avg3(p, a, b);
    put(dst, 2, 3, e3), put(dst, 1, 1, e3);
    const uint8_t e4 = avg2(a, b);
    put(dst, 2, 2, e4), put(dst, 1, 0, e4);
    const uint8_t e5 = avg3(a, b, c);
    put(dst, 3, 3, e5), put(dst, 2, 1, e5);
    const uint8_t e6 = avg2(b, c);
    put(dst, 3, 2, e6), put(dst, 2, 0, e6);
    put(dst, 3, 1, avg3(b, c, d));
    put(dst, 3, 0, avg2(c, d));
}

void ld4(uint8_t* dst) {
    // Uses only the row above, all eight samples of it, so the four above-right samples must be
    // valid before the call. The values run along diagonals going down to the left: x + y = 3
    // shares one value.
    const uint8_t* t = dst - kVP8Bps;
    const int a = t[0], b = t[1], c = t[2], d = t[3], e = t[4], f = t[5], g = t[6], h = t[7];
    put(dst, 0, 0, avg3(a, b, c));
    const uint8_t e1 = avg3(b, c, d);
    put(dst, 1, 0, e1), put(dst, 0, 1, e1);
    const uint8_t e2 = avg3(c, d, e);
    put(dst, 2, 0, e2), put(dst, 1, 1, e2), put(dst, 0, 2, e2);
    const uint8_t e3 = avg3(d, e, f);
    put(dst, 3, 0, e3), put(dst, 2, 1, e3), put(dst, 1, 2, e3), put(dst, 0, 3, e3);
    const uint8_t e4 = avg3(e, f, g);
    put(dst, 3, 1, e4), put(dst, 2, 2, e4), put(dst, 1, 3, e4);
    const uint8_t e5 = avg3(f, g, h);
    put(dst, 3, 2, e5), put(dst, 2, 3, e5);
    // The corner would need a ninth sample, so H is used twice.
    put(dst, 3, 3, avg3(g, h, h));
}

void vl4(uint8_t* dst) {
    const uint8_t* t = dst - kVP8Bps;
    const int a = t[0], b = t[1], c = t[2], d = t[3], e = t[4], f = t[5], g = t[6], h = t[7];
    // Even rows take two-sample averages and odd rows three-sample ones, each pair of rows moving
    // one sample along the row above. It reads up to H, so the above-right samples are needed here
    // as well.
    put(dst, 0, 0, avg2(a, b));
    put(dst, 0, 1, avg3(a, b, c));
    const uint8_t e1 = avg2(b, c);
    put(dst, 0, 2, e1), put(dst, 1, 0, e1);
    const uint8_t e2 = avg3(b, c, d);
    put(dst, 1, 1, e2), put(dst, 0, 3, e2);
    const uint8_t e3 = avg2(c, d);
    put(dst, 1, 2, e3), put(dst, 2, 0, e3);
    const uint8_t e4 = avg3(c, d, e);
    put(dst, 1, 3, e4), put(dst, 2, 1, e4);
    const uint8_t e5 = avg2(d, e);
    put(dst, 2, 2, e5), put(dst, 3, 0, e5);
    const uint8_t e6 = avg3(d, e, f);
    put(dst, 2, 3, e6), put(dst, 3, 1, e6);
    // The last two break the pattern: no sample lies on their diagonals.
    put(dst, 3, 2, avg3(e, f, g));
    put(dst, 3, 3, avg3(f, g, h));
}

void hd4(uint8_t* dst) {
    // The counterpart of vr4 with rows and columns exchanged: a value moves two columns to the
    // right for each row down. Most sources lie in the left column; the top row's right half
    // reaches round the corner to A, B and C.
    const int i = dst[-1], j = dst[-1 + kVP8Bps], k = dst[-1 + 2 * kVP8Bps],
              l = dst[-1 + 3 * kVP8Bps];
    const int p = dst[-1 - kVP8Bps];
    const int a = dst[-kVP8Bps], b = dst[1 - kVP8Bps], c = dst[2 - kVP8Bps];
    // Filled from the bottom-left corner upwards, two- and three-sample averages taking turns
    // along the edge from L to C.
    put(dst, 0, 3, avg2(l, k));
    put(dst, 1, 3, avg3(l, k, j));
    const uint8_t e1 = avg2(k, j);
    put(dst, 0, 2, e1), put(dst, 2, 3, e1);
    const uint8_t e2 = avg3(k, j, i);
    put(dst, 1, 2, e2), put(dst, 3, 3, e2);
    const uint8_t e3 = avg2(j, i);
    put(dst, 2, 2, e3), put(dst, 0, 1, e3);
    const uint8_t e4 = avg3(j, i, p);
    put(dst, 3, 2, e4), put(dst, 1, 1, e4);
    const uint8_t e5 = avg2(i, p);
    put(dst, 2, 1, e5), put(dst, 0, 0, e5);
    const uint8_t e6 = avg3(i, p, a);
    put(dst, 3, 1, e6), put(dst, 1, 0, e6);
    put(dst, 2, 0, avg3(p, a, b));
    put(dst, 3, 0, avg3(a, b, c));
}

void hu4(uint8_t* dst) {
    // Reads the left column only, so neither the row above nor P affects the result. A value moves
    // two columns to the left for each row down.
    const int i = dst[-1], j = dst[-1 + kVP8Bps], k = dst[-1 + 2 * kVP8Bps],
              l = dst[-1 + 3 * kVP8Bps];
    put(dst, 0, 0, avg2(i, j));
    put(dst, 1, 0, avg3(i, j, k));
    const uint8_t e1 = avg2(j, k);
    put(dst, 2, 0, e1), put(dst, 0, 1, e1);
    const uint8_t e2 = avg3(j, k, l);
    put(dst, 3, 0, e2), put(dst, 1, 1, e2);
    const uint8_t e3 = avg2(k, l);
    put(dst, 2, 1, e3), put(dst, 0, 2, e3);
    const uint8_t e4 = avg3(k, l, l);
    put(dst, 3, 1, e4), put(dst, 1, 2, e4);
    // Positions past the end of the left column have nothing left to average, so the remaining six
    // samples repeat L unchanged.
    put(dst, 2, 2, l), put(dst, 3, 2, l), put(dst, 0, 3, l), put(dst, 1, 3, l), put(dst, 2, 3, l),
        put(dst, 3, 3, l);
}

}  // namespace codec
