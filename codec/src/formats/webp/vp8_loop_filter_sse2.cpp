// The loop filters with SSE2: the 16 (or 8 + 8 chroma) lines along an edge are the 16 lanes of
// a vector. Samples are offset by 128 into signed bytes, where the saturating adds and
// subtracts give exactly the clamps of the plain arithmetic (a sum clamped once at the end
// equals one clamped at every step while all its terms have one sign, and the factor 3 is
// added as three equal terms); the shifts and the 27 / 18 / 9 weights run on 16-bit lanes.
// Filters across vertical edges transpose 8 columns into vectors and back.
#include "formats/webp/vp8_loop_filter.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace codec {

namespace {

inline __m128i load8(const uint8_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline void store8(uint8_t* p, __m128i v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}
inline __m128i load16(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store16(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
// The 8 bytes at u in the low half, those at v in the high half.
inline __m128i load8x2(const uint8_t* u, const uint8_t* v) {
    return _mm_unpacklo_epi64(load8(u), load8(v));
}
inline void store8x2(uint8_t* u, uint8_t* v, __m128i x) {
    store8(u, x);
    store8(v, _mm_unpackhi_epi64(x, x));
}

inline __m128i absDiff(__m128i a, __m128i b) {
    return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}
// All ones in the lanes where a <= b (unsigned).
inline __m128i lessEqual(__m128i a, __m128i b) {
    return _mm_cmpeq_epi8(_mm_subs_epu8(a, b), _mm_setzero_si128());
}
inline __m128i flip(__m128i v) {
    return _mm_xor_si128(v, _mm_set1_epi8(static_cast<char>(0x80)));
}
inline __m128i select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// The samples of one edge: p3 .. q3 in lanes, as unsigned bytes.
struct Edge {
    __m128i p3, p2, p1, p0, q0, q1, q2, q3;
};

// 2 |p0 - q0| + |p1 - q1| / 2 <= thresh, for thresh below 255 (the sum saturates at 255).
inline __m128i simpleMask(__m128i p1, __m128i p0, __m128i q0, __m128i q1, int thresh) {
    const __m128i d0 = absDiff(p0, q0);
    const __m128i d1 = _mm_and_si128(_mm_srli_epi16(absDiff(p1, q1), 1), _mm_set1_epi8(0x7f));
    const __m128i sum = _mm_adds_epu8(_mm_adds_epu8(d0, d0), d1);
    return lessEqual(sum, _mm_set1_epi8(static_cast<char>(thresh)));
}

inline __m128i normalMask(const Edge& e, int thresh, int ithresh) {
    __m128i m = absDiff(e.p3, e.p2);
    m = _mm_max_epu8(m, absDiff(e.p2, e.p1));
    m = _mm_max_epu8(m, absDiff(e.p1, e.p0));
    m = _mm_max_epu8(m, absDiff(e.q3, e.q2));
    m = _mm_max_epu8(m, absDiff(e.q2, e.q1));
    m = _mm_max_epu8(m, absDiff(e.q1, e.q0));
    const __m128i inner = lessEqual(m, _mm_set1_epi8(static_cast<char>(ithresh)));
    return _mm_and_si128(inner, simpleMask(e.p1, e.p0, e.q0, e.q1, thresh));
}

inline __m128i hevMask(const Edge& e, int hevThresh) {
    const __m128i m = _mm_max_epu8(absDiff(e.p1, e.p0), absDiff(e.q1, e.q0));
    return _mm_xor_si128(lessEqual(m, _mm_set1_epi8(static_cast<char>(hevThresh))),
                         _mm_set1_epi8(-1));
}

// Signed bytes to two vectors of 16-bit lanes and back (with saturation, never reached here).
inline __m128i wideLow(__m128i v) {
    return _mm_srai_epi16(_mm_unpacklo_epi8(v, v), 8);
}
inline __m128i wideHigh(__m128i v) {
    return _mm_srai_epi16(_mm_unpackhi_epi8(v, v), 8);
}
inline __m128i narrow(__m128i lo, __m128i hi) {
    return _mm_packs_epi16(lo, hi);
}
// Arithmetic shift of signed bytes.
template <int kShift>
inline __m128i shiftBytes(__m128i v) {
    return narrow(_mm_srai_epi16(wideLow(v), kShift), _mm_srai_epi16(wideHigh(v), kShift));
}

// 3 (q0 - p0) + base, clamped to -128..127, on signed samples.
inline __m128i filterValue(__m128i sp0, __m128i sq0, __m128i base) {
    const __m128i d = _mm_subs_epi8(sq0, sp0);
    return _mm_adds_epi8(_mm_adds_epi8(_mm_adds_epi8(base, d), d), d);
}

// The p0 / q0 change of the given filter value `a` (signed samples, in place), as doFilter2.
inline void applyFilter2(__m128i& sp0, __m128i& sq0, __m128i a) {
    const __m128i a1 = shiftBytes<3>(_mm_adds_epi8(a, _mm_set1_epi8(4)));
    const __m128i a2 = shiftBytes<3>(_mm_adds_epi8(a, _mm_set1_epi8(3)));
    sp0 = _mm_adds_epi8(sp0, a2);
    sq0 = _mm_subs_epi8(sq0, a1);
}

// Edges filtered in signed form; the results go back into `e` in the lanes of `mask`.
inline void simpleFilter(__m128i& p1, __m128i& p0, __m128i& q0, __m128i& q1, int thresh) {
    const __m128i mask = simpleMask(p1, p0, q0, q1, thresh);
    __m128i sp0 = flip(p0), sq0 = flip(q0);
    const __m128i a = filterValue(sp0, sq0, _mm_subs_epi8(flip(p1), flip(q1)));
    applyFilter2(sp0, sq0, _mm_and_si128(a, mask));
    p0 = flip(sp0);
    q0 = flip(sq0);
}

// Macroblock edge: doFilter2 where the variance is high, else doFilter6.
inline void filterEdge6(Edge& e, int thresh, int ithresh, int hevThresh) {
    const __m128i mask = normalMask(e, thresh, ithresh);
    const __m128i hev = hevMask(e, hevThresh);
    const __m128i sp2 = flip(e.p2), sp1 = flip(e.p1), sp0 = flip(e.p0);
    const __m128i sq0 = flip(e.q0), sq1 = flip(e.q1), sq2 = flip(e.q2);
    const __m128i a = filterValue(sp0, sq0, _mm_subs_epi8(sp1, sq1));

    __m128i hp0 = sp0, hq0 = sq0;
    applyFilter2(hp0, hq0, a);

    // (w a + 63) >> 7 for w = 27, 18, 9.
    const __m128i lo = wideLow(a), hi = wideHigh(a);
    const __m128i k63 = _mm_set1_epi16(63);
    auto weighted = [&](int w) {
        const __m128i k = _mm_set1_epi16(static_cast<int16_t>(w));
        return narrow(_mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, k), k63), 7),
                      _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, k), k63), 7));
    };
    const __m128i a1 = weighted(27), a2 = weighted(18), a3 = weighted(9);
    const __m128i np2 = _mm_adds_epi8(sp2, a3), np1 = _mm_adds_epi8(sp1, a2);
    const __m128i np0 = _mm_adds_epi8(sp0, a1), nq0 = _mm_subs_epi8(sq0, a1);
    const __m128i nq1 = _mm_subs_epi8(sq1, a2), nq2 = _mm_subs_epi8(sq2, a3);

    const __m128i useHev = _mm_and_si128(mask, hev);
    const __m128i use6 = _mm_andnot_si128(hev, mask);
    e.p2 = select(use6, flip(np2), e.p2);
    e.p1 = select(use6, flip(np1), e.p1);
    e.p0 = select(use6, flip(np0), select(useHev, flip(hp0), e.p0));
    e.q0 = select(use6, flip(nq0), select(useHev, flip(hq0), e.q0));
    e.q1 = select(use6, flip(nq1), e.q1);
    e.q2 = select(use6, flip(nq2), e.q2);
}

// Inner edge: doFilter2 where the variance is high, else doFilter4.
inline void filterEdge4(Edge& e, int thresh, int ithresh, int hevThresh) {
    const __m128i mask = normalMask(e, thresh, ithresh);
    const __m128i hev = hevMask(e, hevThresh);
    const __m128i sp1 = flip(e.p1), sp0 = flip(e.p0), sq0 = flip(e.q0), sq1 = flip(e.q1);

    __m128i hp0 = sp0, hq0 = sq0;
    applyFilter2(hp0, hq0, filterValue(sp0, sq0, _mm_subs_epi8(sp1, sq1)));

    const __m128i a = filterValue(sp0, sq0, _mm_setzero_si128());
    const __m128i a1 = shiftBytes<3>(_mm_adds_epi8(a, _mm_set1_epi8(4)));
    const __m128i a2 = shiftBytes<3>(_mm_adds_epi8(a, _mm_set1_epi8(3)));
    const __m128i a3 = shiftBytes<1>(_mm_adds_epi8(a1, _mm_set1_epi8(1)));
    const __m128i np1 = _mm_adds_epi8(sp1, a3), np0 = _mm_adds_epi8(sp0, a2);
    const __m128i nq0 = _mm_subs_epi8(sq0, a1), nq1 = _mm_subs_epi8(sq1, a3);

    const __m128i useHev = _mm_and_si128(mask, hev);
    const __m128i use4 = _mm_andnot_si128(hev, mask);
    e.p1 = select(use4, flip(np1), e.p1);
    e.p0 = select(use4, flip(np0), select(useHev, flip(hp0), e.p0));
    e.q0 = select(use4, flip(nq0), select(useHev, flip(hq0), e.q0));
    e.q1 = select(use4, flip(nq1), e.q1);
}

// Across a horizontal edge: the lines above and below q0's line `p`.
inline Edge loadRows(const uint8_t* p, int stride) {
    return {load16(p - 4 * stride),
            load16(p - 3 * stride),
            load16(p - 2 * stride),
            load16(p - stride),
            load16(p),
            load16(p + stride),
            load16(p + 2 * stride),
            load16(p + 3 * stride)};
}
inline void storeRows(uint8_t* p, int stride, const Edge& e) {
    store16(p - 3 * stride, e.p2);
    store16(p - 2 * stride, e.p1);
    store16(p - stride, e.p0);
    store16(p, e.q0);
    store16(p + stride, e.q1);
    store16(p + 2 * stride, e.q2);
}
inline Edge loadRowsUV(const uint8_t* u, const uint8_t* v, int stride) {
    Edge e;
    __m128i* rows[8] = {&e.p3, &e.p2, &e.p1, &e.p0, &e.q0, &e.q1, &e.q2, &e.q3};
    for (int i = 0; i < 8; ++i) *rows[i] = load8x2(u + (i - 4) * stride, v + (i - 4) * stride);
    return e;
}
inline void storeRowsUV(uint8_t* u, uint8_t* v, int stride, const Edge& e) {
    const __m128i* rows[6] = {&e.p2, &e.p1, &e.p0, &e.q0, &e.q1, &e.q2};
    for (int i = 0; i < 6; ++i) store8x2(u + (i - 3) * stride, v + (i - 3) * stride, *rows[i]);
}

// Across a vertical edge: 8 bytes from p - 4 on each of 16 lines (the first 8 lines from `a`,
// the next 8 from `b`), transposed so that column k is the k-th vector.
inline Edge loadColumns(const uint8_t* a, const uint8_t* b, int stride) {
    __m128i r[16];
    for (int i = 0; i < 8; ++i) {
        r[i] = load8(a - 4 + i * stride);
        r[8 + i] = load8(b - 4 + i * stride);
    }
    __m128i s[8];
    for (int i = 0; i < 8; ++i) s[i] = _mm_unpacklo_epi8(r[2 * i], r[2 * i + 1]);
    __m128i t[8];
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm_unpacklo_epi16(s[2 * i], s[2 * i + 1]);
        t[2 * i + 1] = _mm_unpackhi_epi16(s[2 * i], s[2 * i + 1]);
    }
    // t[2i]: columns 0..3 of lines 4i..4i+3; t[2i + 1]: columns 4..7.
    __m128i u[8];
    for (int h = 0; h < 2; ++h) {
        for (int g = 0; g < 2; ++g) {
            const __m128i lo = t[4 * g + h], hi = t[4 * g + 2 + h];
            u[4 * h + 2 * g] = _mm_unpacklo_epi32(lo, hi);
            u[4 * h + 2 * g + 1] = _mm_unpackhi_epi32(lo, hi);
        }
    }
    // u[4h + 2g]: columns 4h, 4h + 1 of lines 8g..8g+7; u[4h + 2g + 1]: columns 4h + 2, 4h + 3.
    Edge e;
    __m128i* cols[8] = {&e.p3, &e.p2, &e.p1, &e.p0, &e.q0, &e.q1, &e.q2, &e.q3};
    for (int h = 0; h < 2; ++h) {
        for (int k = 0; k < 2; ++k) {
            *cols[4 * h + 2 * k] = _mm_unpacklo_epi64(u[4 * h + k], u[4 * h + 2 + k]);
            *cols[4 * h + 2 * k + 1] = _mm_unpackhi_epi64(u[4 * h + k], u[4 * h + 2 + k]);
        }
    }
    return e;
}

inline void storeColumns(uint8_t* a, uint8_t* b, int stride, const Edge& e) {
    const __m128i c[8] = {e.p3, e.p2, e.p1, e.p0, e.q0, e.q1, e.q2, e.q3};
    // Pairs of columns interleaved: lines 0..7 and 8..15.
    __m128i s[8];
    for (int k = 0; k < 4; ++k) {
        s[2 * k] = _mm_unpacklo_epi8(c[2 * k], c[2 * k + 1]);
        s[2 * k + 1] = _mm_unpackhi_epi8(c[2 * k], c[2 * k + 1]);
    }
    // s[2k]: columns 2k, 2k + 1 of lines 0..7; s[2k + 1]: of lines 8..15.
    for (int g = 0; g < 2; ++g) {
        uint8_t* base = g == 0 ? a : b;
        const __m128i c01 = s[g], c23 = s[2 + g], c45 = s[4 + g], c67 = s[6 + g];
        const __m128i lo03 = _mm_unpacklo_epi16(c01, c23), hi03 = _mm_unpackhi_epi16(c01, c23);
        const __m128i lo47 = _mm_unpacklo_epi16(c45, c67), hi47 = _mm_unpackhi_epi16(c45, c67);
        const __m128i lines[4] = {_mm_unpacklo_epi32(lo03, lo47), _mm_unpackhi_epi32(lo03, lo47),
                                  _mm_unpacklo_epi32(hi03, hi47), _mm_unpackhi_epi32(hi03, hi47)};
        for (int i = 0; i < 4; ++i) {
            store8(base - 4 + (2 * i) * stride, lines[i]);
            store8(base - 4 + (2 * i + 1) * stride, _mm_unpackhi_epi64(lines[i], lines[i]));
        }
    }
}

inline void simpleV(uint8_t* p, int stride, int thresh) {
    __m128i p1 = load16(p - 2 * stride), p0 = load16(p - stride);
    __m128i q0 = load16(p), q1 = load16(p + stride);
    simpleFilter(p1, p0, q0, q1, thresh);
    store16(p - stride, p0);
    store16(p, q0);
}

inline void simpleH(uint8_t* p, int stride, int thresh) {
    Edge e = loadColumns(p, p + 8 * stride, stride);
    simpleFilter(e.p1, e.p0, e.q0, e.q1, thresh);
    storeColumns(p, p + 8 * stride, stride, e);
}

}  // namespace

void simpleVFilter16Sse2(uint8_t* p, int stride, int thresh) {
    simpleV(p, stride, thresh);
}

void simpleHFilter16Sse2(uint8_t* p, int stride, int thresh) {
    simpleH(p, stride, thresh);
}

void simpleVFilter16iSse2(uint8_t* p, int stride, int thresh) {
    for (int k = 4; k < 16; k += 4) simpleV(p + k * stride, stride, thresh);
}

void simpleHFilter16iSse2(uint8_t* p, int stride, int thresh) {
    for (int k = 4; k < 16; k += 4) simpleH(p + k, stride, thresh);
}

void vFilter16Sse2(uint8_t* p, int stride, int thresh, int ithresh, int hevThresh) {
    Edge e = loadRows(p, stride);
    filterEdge6(e, thresh, ithresh, hevThresh);
    storeRows(p, stride, e);
}

void hFilter16Sse2(uint8_t* p, int stride, int thresh, int ithresh, int hevThresh) {
    Edge e = loadColumns(p, p + 8 * stride, stride);
    filterEdge6(e, thresh, ithresh, hevThresh);
    storeColumns(p, p + 8 * stride, stride, e);
}

void vFilter16iSse2(uint8_t* p, int stride, int thresh, int ithresh, int hevThresh) {
    for (int k = 4; k < 16; k += 4) {
        uint8_t* q = p + k * stride;
        Edge e = loadRows(q, stride);
        filterEdge4(e, thresh, ithresh, hevThresh);
        storeRows(q, stride, e);
    }
}

void hFilter16iSse2(uint8_t* p, int stride, int thresh, int ithresh, int hevThresh) {
    for (int k = 4; k < 16; k += 4) {
        Edge e = loadColumns(p + k, p + k + 8 * stride, stride);
        filterEdge4(e, thresh, ithresh, hevThresh);
        storeColumns(p + k, p + k + 8 * stride, stride, e);
    }
}

void vFilter8Sse2(uint8_t* u, uint8_t* v, int stride, int thresh, int ithresh, int hevThresh) {
    Edge e = loadRowsUV(u, v, stride);
    filterEdge6(e, thresh, ithresh, hevThresh);
    storeRowsUV(u, v, stride, e);
}

void hFilter8Sse2(uint8_t* u, uint8_t* v, int stride, int thresh, int ithresh, int hevThresh) {
    Edge e = loadColumns(u, v, stride);
    filterEdge6(e, thresh, ithresh, hevThresh);
    storeColumns(u, v, stride, e);
}

void vFilter8iSse2(uint8_t* u, uint8_t* v, int stride, int thresh, int ithresh, int hevThresh) {
    u += 4 * stride;
    v += 4 * stride;
    Edge e = loadRowsUV(u, v, stride);
    filterEdge4(e, thresh, ithresh, hevThresh);
    storeRowsUV(u, v, stride, e);
}

void hFilter8iSse2(uint8_t* u, uint8_t* v, int stride, int thresh, int ithresh, int hevThresh) {
    Edge e = loadColumns(u + 4, v + 4, stride);
    filterEdge4(e, thresh, ithresh, hevThresh);
    storeColumns(u + 4, v + 4, stride, e);
}

}  // namespace codec

#endif  // __SSE2__
