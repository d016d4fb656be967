/*
 * Converts rows of JPEG component samples to RGB bytes, with the chroma products and the clamp
 * looked up in tables built on first use. Functions taking a JpegColorRow follow its shifts and
 * output step, while the pointer-based kernels write packed pixels left to right. The latter are
 * reached through one kernel set, chosen during static initialisation. The AVX2 and AVX-512
 * conversions pass their last few pixels to the plain kernels here, so both must give identical
 * bytes.
 */
#include "formats/jpeg/jpeg_color.h"

#include <array>

namespace codec {

namespace {

struct Tables {
    // clip[i] = i - 256 clamped to 0..255, for i = 0..767.
    std::array<uint8_t, 768> clip;
    std::array<int32_t, 256> crR;  // (359 (cr - 128)) >> 8
    std::array<int32_t, 256> cbB;  // (454 (cb - 128)) >> 8
    // Green's two products stay unshifted so that they are rounded once, after adding. For cb = cr
    // = 127 the sum 88 + 183 = 271 gives 1, whereas shifting each first would give 0.
    std::array<int32_t, 256> cbG;  // -88 (cb - 128)
    std::array<int32_t, 256> crG;  // -183 (cr - 128)

    Tables() {
        for (int i = 0; i < 768; ++i)
            clip[i] = static_cast<uint8_t>(i < 256 ? 0 : i >= 512 ? 255 : i - 256);
        for (int v = 0; v < 256; ++v) {
            // The shift must round negative products down, as the vector forms do: cr = 127 gives
            // -359 >> 8 = -2.
            crR[v] = (359 * (v - 128)) >> 8;
            cbB[v] = (454 * (v - 128)) >> 8;
            cbG[v] = -88 * (v - 128);
            crG[v] = -183 * (v - 128);
        }
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

// The three YCbCr results for one pixel, before the CMYK step of YCCK.
struct Rgb {
    int r, g, b;
};

inline Rgb ycc(const Tables& t, int y, int cb, int cr) {
    // The offset of 256 keeps the clip index from going negative. Blue has the widest terms, -227
    // to 225, so indices run from 29 to 736, within the 768 entries. As an example, y = 100, cb =
    // 128, cr = 228 gives red 100 + 140 = 240, green 100 - 72 = 28 and blue 100.
    const int base = y + 256;
    return {t.clip[base + t.crR[cr]], t.clip[base + ((t.cbG[cb] + t.crG[cr]) >> 8)],
            t.clip[base + t.cbB[cb]]};
}

// Chroma shared by 2^S pixels: the chroma terms are computed once per sample.
template <int S>
void yccShared(const JpegColorRow& row) {
    const Tables& t = tables();
    const uint8_t* Y = row.lines[0];
    const uint8_t* Cb = row.lines[1];
    const uint8_t* Cr = row.lines[2];
    uint8_t* out = row.out;
    int64_t p = row.start;
    int x = 0;
    for (int cx = 0; x < row.width; ++cx) {
        const int cb = Cb[cx];
        const int cr = Cr[cx];
        const int rr = t.crR[cr] + 256;
        const int gg = ((t.cbG[cb] + t.crG[cr]) >> 8) + 256;
        const int bb = t.cbB[cb] + 256;
        // The last group is cut at the row's end: width 5 with S = 1 gives groups of 2, 2 and 1.
        // The inner loop advances x, which also ends the outer loop.
        const int n = (row.width - x) < (1 << S) ? row.width - x : (1 << S);
        for (int k = 0; k < n; ++k, ++x) {
            const int y = Y[x];
            out[p] = t.clip[y + rr];
            out[p + 1] = t.clip[y + gg];
            out[p + 2] = t.clip[y + bb];
            p += row.xStep;
        }
    }
}

}  // namespace

void jpegYccRowPlain(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                     int width) {
    const Tables& t = tables();
    for (int x = 0; x < width; ++x) {
        const Rgb c = ycc(t, y[x], cb[x], cr[x]);
        rgb[3 * x] = static_cast<uint8_t>(c.r);
        rgb[3 * x + 1] = static_cast<uint8_t>(c.g);
        rgb[3 * x + 2] = static_cast<uint8_t>(c.b);
    }
}

// The unnamed scratch parameter only keeps the signature equal to JpegReplicateKernel; nothing is
// written to it.
void jpegReplicateRowPlain(const uint8_t* in, uint8_t* out, int width, int shift, uint8_t*) {
    for (int x = 0; x < width; ++x) out[x] = in[x >> shift];
}

void jpegYccHalfRowPlain(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                         int width) {
    const Tables& t = tables();
    for (int x = 0; x < width; ++x) {
        // An odd width reads (width + 1) / 2 chroma samples. A caller that starts partway along a
        // row must start at an even pixel, or the pairs would shift.
        const Rgb c = ycc(t, y[x], cb[x >> 1], cr[x >> 1]);
        rgb[3 * x] = static_cast<uint8_t>(c.r);
        rgb[3 * x + 1] = static_cast<uint8_t>(c.g);
        rgb[3 * x + 2] = static_cast<uint8_t>(c.b);
    }
}

const KernelSets<JpegYccKernels>& jpegYccKernelSets() {
    static const KernelSets<JpegYccKernels> sets = {
        {"plain", CpuLevel::plain, {jpegYccRowPlain, jpegReplicateRowPlain, jpegYccHalfRowPlain}},
#if defined(__SSE2__)
        {"sse2", CpuLevel::sse2, {jpegYccRowSse2, jpegReplicateRowSse2, jpegYccHalfRowSse2}},
#endif
#if defined(__x86_64__) || defined(__i386__)
        {"avx2", CpuLevel::avx2, {jpegYccRowAvx2, jpegReplicateRowAvx2, jpegYccHalfRowAvx2}},
#endif
#if defined(__x86_64__)
        {"avx512",
         CpuLevel::avx512Compress,
         {jpegYccRowAvx512, jpegReplicateRowAvx2, jpegYccHalfRowAvx512}},
#endif
    };
    return sets;
}

namespace {

// Going through the function ensures that the sets are built before best() runs. The dispatching
// functions below need this object initialised, so other static initialisers must not rely on
// them.
const JpegYccKernels kJpegYccKernels = jpegYccKernelSets().best();

}  // namespace

void jpegYccRow(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, int width) {
    kJpegYccKernels.ycc(y, cb, cr, rgb, width);
}

void jpegReplicateRow(const uint8_t* in, uint8_t* out, int width, int shift, uint8_t* scratch) {
    kJpegYccKernels.replicate(in, out, width, shift, scratch);
}

void jpegYccHalfRow(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                    int width) {
    kJpegYccKernels.yccHalf(y, cb, cr, rgb, width);
}

void jpegGreyRow(const JpegColorRow& row) {
    const uint8_t* Y = row.lines[0];
    const int s = row.shifts[0];
    int64_t p = row.start;
    for (int x = 0; x < row.width; ++x) {
        const uint8_t v = Y[x >> s];
        row.out[p] = v;
        row.out[p + 1] = v;
        row.out[p + 2] = v;
        p += row.xStep;
    }
}

void jpegYCbCrRow(const JpegColorRow& row) {
    // Sharing chroma terms needs full-width luma and equal chroma shifts, which must be 0, 1 or 2
    // here. Other layouts take the per-pixel loop below, with the same arithmetic.
    if (row.shifts[0] == 0 && row.shifts[1] == row.shifts[2]) {
        switch (row.shifts[1]) {
            case 0:
                return yccShared<0>(row);
            case 1:
                return yccShared<1>(row);
            default:
                return yccShared<2>(row);
        }
    }
    const Tables& t = tables();
    int64_t p = row.start;
    for (int x = 0; x < row.width; ++x) {
        const Rgb c = ycc(t, row.lines[0][x >> row.shifts[0]], row.lines[1][x >> row.shifts[1]],
                          row.lines[2][x >> row.shifts[2]]);
        row.out[p] = static_cast<uint8_t>(c.r);
        row.out[p + 1] = static_cast<uint8_t>(c.g);
        row.out[p + 2] = static_cast<uint8_t>(c.b);
        p += row.xStep;
    }
}

void jpegRgbRow(const JpegColorRow& row) {
    int64_t p = row.start;
    for (int x = 0; x < row.width; ++x) {
        row.out[p] = row.lines[0][x >> row.shifts[0]];
        row.out[p + 1] = row.lines[1][x >> row.shifts[1]];
        row.out[p + 2] = row.lines[2][x >> row.shifts[2]];
        p += row.xStep;
    }
}

void jpegCmykRow(const JpegColorRow& row, bool ycck) {
    const Tables& t = tables();
    int64_t p = row.start;
    for (int x = 0; x < row.width; ++x) {
        int c = row.lines[0][x >> row.shifts[0]];
        int m = row.lines[1][x >> row.shifts[1]];
        int y = row.lines[2][x >> row.shifts[2]];
        const int k = row.lines[3][x >> row.shifts[3]];
        if (ycck) {
            // For YCCK the first three components are Y, Cb and Cr, despite the variable names.
            // The converted RGB is inverted to obtain C, M and Y.
            const Rgb v = ycc(t, c, m, y);
            c = 255 - v.r;
            m = 255 - v.g;
            y = 255 - v.b;
        }
        // Larger products are lighter, and K = 0 gives black. Shifting by 8 divides by 256, so 255
        // × 255 yields 254, not 255.
        row.out[p] = static_cast<uint8_t>((c * k) >> 8);
        row.out[p + 1] = static_cast<uint8_t>((m * k) >> 8);
        row.out[p + 2] = static_cast<uint8_t>((y * k) >> 8);
        p += row.xStep;
    }
}

}  // namespace codec
