/*
 * Smooths block edges in place, one line of samples across the edge at a time. A line is changed
 * only if it passes a threshold test; in the normal filters a variance test then chooses between
 * changing two samples and changing four or six. The helpers know only a step across the edge and
 * a step along it, so the h and v forms are the same code with the two swapped. Because results
 * are written back at once, a later edge reads what an earlier one changed.
 */
#include "formats/webp/vp8_loop_filter.h"

#include <algorithm>
#include <cstdlib>

namespace codec {

namespace {

// Signed clamps of the filter arithmetic and the clamp of a sample; all shifts of negative
// values round towards minus infinity.
inline int sclip1(int v) {
    return std::clamp(v, -128, 127);
}
inline int sclip2(int v) {
    // The range of a signed byte shifted right by 3: -128 >> 3 is -16 and 127 >> 3 is 15. Clamping
    // after the shift therefore equals clamping the sum to a signed byte before it.
    return std::clamp(v, -16, 15);
}
inline uint8_t clip1(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// `p` points at q0; `step` is the distance between the samples across the edge.
[[gnu::always_inline]] inline bool needsFilter(const uint8_t* p, int step, int t) {
    const int p1 = p[-2 * step], p0 = p[-step], q0 = p[0], q1 = p[step];
    // For p1, p0, q0, q1 = 100, 104, 110, 112 this is 2 * 6 + (12 >> 1) = 18, so the line is
    // filtered from t = 18 upwards.
    return 2 * std::abs(p0 - q0) + (std::abs(p1 - q1) >> 1) <= t;
}

[[gnu::always_inline]] inline bool needsFilter2(const uint8_t* p, int step, int t, int it) {
    const int p3 = p[-4 * step], p2 = p[-3 * step], p1 = p[-2 * step], p0 = p[-step];
    const int q0 = p[0], q1 = p[step], q2 = p[2 * step], q3 = p[3 * step];
    if (2 * std::abs(p0 - q0) + (std::abs(p1 - q1) >> 1) > t) return false;
    // Three neighbour differences on each side; a single one above `it` leaves the line untouched.
    // Four samples on both sides of the edge must be readable.
    return std::abs(p3 - p2) <= it && std::abs(p2 - p1) <= it && std::abs(p1 - p0) <= it &&
           std::abs(q3 - q2) <= it && std::abs(q2 - q1) <= it && std::abs(q1 - q0) <= it;
}

[[gnu::always_inline]] inline bool hev(const uint8_t* p, int step, int h) {
    const int p1 = p[-2 * step], p0 = p[-step], q0 = p[0], q1 = p[step];
    return std::abs(p1 - p0) > h || std::abs(q1 - q0) > h;
}

// Changes p0 and q0.
[[gnu::always_inline]] inline void doFilter2(uint8_t* p, int step) {
    const int p1 = p[-2 * step], p0 = p[-step], q0 = p[0], q1 = p[step];
    const int a = 3 * (q0 - p0) + sclip1(p1 - q1);
    const int a1 = sclip2((a + 4) >> 3);
    // The different rounding keeps both sides from moving when the value lies halfway: a = 4 gives
    // a1 = 1 but a2 = 0.
    const int a2 = sclip2((a + 3) >> 3);
    p[-step] = clip1(p0 + a2);
    p[0] = clip1(q0 - a1);
}

// Changes p1, p0, q0 and q1.
[[gnu::always_inline]] inline void doFilter4(uint8_t* p, int step) {
    const int p1 = p[-2 * step], p0 = p[-step], q0 = p[0], q1 = p[step];
    // Unlike doFilter2 this leaves out p1 - q1, as the outer samples are moved too, by half of a1
    // rounded up. For 100, 104, 110, 112: a = 18, a1 = a2 = 2, a3 = 1, giving 101, 106, 108, 111.
    const int a = 3 * (q0 - p0);
    const int a1 = sclip2((a + 4) >> 3);
    const int a2 = sclip2((a + 3) >> 3);
    const int a3 = (a1 + 1) >> 1;
    p[-2 * step] = clip1(p1 + a3);
    p[-step] = clip1(p0 + a2);
    p[0] = clip1(q0 - a1);
    p[step] = clip1(q1 - a3);
}

// Changes p2 to q2.
[[gnu::always_inline]] inline void doFilter6(uint8_t* p, int step) {
    const int p2 = p[-3 * step], p1 = p[-2 * step], p0 = p[-step];
    const int q0 = p[0], q1 = p[step], q2 = p[2 * step];
    // The correction fades with distance from the edge. A step from 100 to 120 has a = 60 - 20 =
    // 40 and changes of 8, 6 and 3, so the six samples become 103, 106, 108, 112, 114, 117.
    const int a = sclip1(3 * (q0 - p0) + sclip1(p1 - q1));
    const int a1 = (27 * a + 63) >> 7;
    const int a2 = (18 * a + 63) >> 7;
    const int a3 = (9 * a + 63) >> 7;
    p[-3 * step] = clip1(p2 + a3);
    p[-2 * step] = clip1(p1 + a2);
    p[-step] = clip1(p0 + a1);
    p[0] = clip1(q0 - a1);
    p[step] = clip1(q1 - a2);
    p[2 * step] = clip1(q2 - a3);
}

// `step` crosses the edge, `along` moves along it.
[[gnu::always_inline]] inline void simpleEdge(uint8_t* p, int step, int along, int thresh) {
    for (int i = 0; i < 16; ++i, p += along) {
        if (needsFilter(p, step, thresh)) doFilter2(p, step);
    }
}

// Macroblock edges.
[[gnu::always_inline]] inline void filterLoop26(uint8_t* p, int step, int along, int size,
                                                int thresh, int ithresh, int hevThresh) {
    for (int i = 0; i < size; ++i, p += along) {
        if (!needsFilter2(p, step, thresh, ithresh)) continue;
        // With high variance next to the edge only p0 and q0 change, which spares the detail
        // beyond them from the wide smoothing.
        if (hev(p, step, hevThresh)) {
            doFilter2(p, step);
        } else {
            doFilter6(p, step);
        }
    }
}

// Inner edges.
[[gnu::always_inline]] inline void filterLoop24(uint8_t* p, int step, int along, int size,
                                                int thresh, int ithresh, int hevThresh) {
    for (int i = 0; i < size; ++i, p += along) {
        if (!needsFilter2(p, step, thresh, ithresh)) continue;
        if (hev(p, step, hevThresh)) {
            doFilter2(p, step);
        } else {
            doFilter4(p, step);
        }
    }
}

}  // namespace

void simpleVFilter16Plain(uint8_t* p, int stride, int thresh) {
    simpleEdge(p, stride, 1, thresh);
}

void simpleHFilter16Plain(uint8_t* p, int stride, int thresh) {
    simpleEdge(p, 1, stride, thresh);
}

void simpleVFilter16iPlain(uint8_t* p, int stride, int thresh) {
    // Starts at 4 because the edge at 0 is left to simpleVFilter16Plain.
    for (int k = 4; k < 16; k += 4) simpleEdge(p + k * stride, stride, 1, thresh);
}

void simpleHFilter16iPlain(uint8_t* p, int stride, int thresh) {
    for (int k = 4; k < 16; k += 4) simpleEdge(p + k, 1, stride, thresh);
}

void vFilter16Plain(uint8_t* p, int stride, int thresh, int ithresh, int hevThresh) {
    // Reads four lines above `p` and may change three of them, so the block above must still be in
    // the buffer.
    filterLoop26(p, stride, 1, 16, thresh, ithresh, hevThresh);
}

void hFilter16Plain(uint8_t* p, int stride, int thresh, int ithresh, int hevThresh) {
    filterLoop26(p, 1, stride, 16, thresh, ithresh, hevThresh);
}

void vFilter16iPlain(uint8_t* p, int stride, int thresh, int ithresh, int hevThresh) {
    for (int k = 4; k < 16; k += 4) {
        filterLoop24(p + k * stride, stride, 1, 16, thresh, ithresh, hevThresh);
    }
}

void hFilter16iPlain(uint8_t* p, int stride, int thresh, int ithresh, int hevThresh) {
    for (int k = 4; k < 16; k += 4) filterLoop24(p + k, 1, stride, 16, thresh, ithresh, hevThresh);
}

void vFilter8Plain(uint8_t* u, uint8_t* v, int stride, int thresh, int ithresh, int hevThresh) {
    filterLoop26(u, stride, 1, 8, thresh, ithresh, hevThresh);
    filterLoop26(v, stride, 1, 8, thresh, ithresh, hevThresh);
}

void hFilter8Plain(uint8_t* u, uint8_t* v, int stride, int thresh, int ithresh, int hevThresh) {
    filterLoop26(u, 1, stride, 8, thresh, ithresh, hevThresh);
    filterLoop26(v, 1, stride, 8, thresh, ithresh, hevThresh);
}

void vFilter8iPlain(uint8_t* u, uint8_t* v, int stride, int thresh, int ithresh, int hevThresh) {
    filterLoop24(u + 4 * stride, stride, 1, 8, thresh, ithresh, hevThresh);
    filterLoop24(v + 4 * stride, stride, 1, 8, thresh, ithresh, hevThresh);
}

void hFilter8iPlain(uint8_t* u, uint8_t* v, int stride, int thresh, int ithresh, int hevThresh) {
    filterLoop24(u + 4, 1, stride, 8, thresh, ithresh, hevThresh);
    filterLoop24(v + 4, 1, stride, 8, thresh, ithresh, hevThresh);
}

}  // namespace codec
