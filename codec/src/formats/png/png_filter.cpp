/*
 * Undoes PNG row filters through a kernel picked once at start-up. unfilterRow forwards to that
 * kernel; the plain one switches on the pixel size to a template instance with a constant stride,
 * and hands other sizes to unfilterRowPlain, which spells out the rules byte by byte. All of them
 * work in place from left to right, because a byte's left neighbour must already be unfiltered
 * when it is read.
 */
#include "formats/png/png_filter.h"

#include <cstdlib>

namespace codec {

std::string toString(PngFilterType type) {
    switch (type) {
        case PngFilterType::none:
            return "PngFilterType.none";
        case PngFilterType::sub:
            return "PngFilterType.sub";
        case PngFilterType::up:
            return "PngFilterType.up";
        case PngFilterType::average:
            return "PngFilterType.average";
        case PngFilterType::paeth:
            return "PngFilterType.paeth";
    }
    // Reached only by a value outside the enumerators, such as one cast from a raw byte.
    return "PngFilterType.none";
}

namespace {

// a = left, b = above, c = upper left; p = a + b - c and the nearest of the three wins, ties
// going to a, then b.
inline int paethPredictor(int a, int b, int c) {
    // The distances are simplified by hand, as p - a = b - c and p - b = a - c. With a = 10, b =
    // 20, c = 12, p is 18 and the distances are 8, 2 and 6, so b is chosen.
    const int pa = std::abs(b - c);          // |p - a|
    const int pb = std::abs(a - c);          // |p - b|
    const int pc = std::abs(a + b - 2 * c);  // |p - c|
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// The kernels for a fixed pixel size, so that the inner loops over the channels of a pixel
// unroll; the first pixel of a row has no left neighbour.
template <int Bpp>
void unfilterFixed(PngFilterType type, uint8_t* row, const uint8_t* prev, size_t length) {
    if (length == 0) return;
    // Capped at the row length, so that the loops over the first pixel stay inside a row shorter
    // than one pixel.
    const size_t first = length < static_cast<size_t>(Bpp) ? length : static_cast<size_t>(Bpp);
    switch (type) {
        case PngFilterType::none:
            return;
        case PngFilterType::sub:
            // Starting at the second pixel leaves the first as it is, since its left neighbour
            // counts as zero.
            for (size_t i = Bpp; i < length; ++i)
                row[i] = static_cast<uint8_t>(row[i] + row[i - Bpp]);
            return;
        case PngFilterType::up:
            // A missing row above counts as zeros, so there is nothing to add.
            if (!prev) return;
            for (size_t i = 0; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + prev[i]);
            return;
        case PngFilterType::average:
            if (!prev) {
                for (size_t i = Bpp; i < length; ++i) {
                    row[i] = static_cast<uint8_t>(row[i] + (row[i - Bpp] >> 1));
                }
                return;
            }
            for (size_t i = 0; i < first; ++i)
                row[i] = static_cast<uint8_t>(row[i] + (prev[i] >> 1));
            for (size_t i = Bpp; i < length; ++i) {
                // The sum is formed as int and keeps its ninth bit: 200 and 100 average to 150,
                // where a sum cut to 8 bits would give 22.
                row[i] = static_cast<uint8_t>(row[i] + ((row[i - Bpp] + prev[i]) >> 1));
            }
            return;
        case PngFilterType::paeth:
            if (!prev) {
                // Above and upper left are zero: the predictor is the left neighbour.
                for (size_t i = Bpp; i < length; ++i)
                    row[i] = static_cast<uint8_t>(row[i] + row[i - Bpp]);
                return;
            }
            // With left and upper left zero, p equals the byte above, so Paeth reduces to up for
            // the first pixel.
            for (size_t i = 0; i < first; ++i) row[i] = static_cast<uint8_t>(row[i] + prev[i]);
            for (size_t i = Bpp; i < length; i += Bpp) {
                // A whole pixel per step; a partial last pixel (only in odd lengths) stops early.
                for (int k = 0; k < Bpp && i + k < length; ++k) {
                    const size_t j = i + k;
                    row[j] = static_cast<uint8_t>(
                        row[j] + paethPredictor(row[j - Bpp], prev[j], prev[j - Bpp]));
                }
            }
            return;
    }
}

}  // namespace

void unfilterRowUnrolled(PngFilterType type, uint8_t* row, const uint8_t* previous, size_t length,
                         int bpp) {
    switch (bpp) {
        case 1:
            return unfilterFixed<1>(type, row, previous, length);
        case 2:
            return unfilterFixed<2>(type, row, previous, length);
        case 3:
            return unfilterFixed<3>(type, row, previous, length);
        case 4:
            return unfilterFixed<4>(type, row, previous, length);
        case 6:
            return unfilterFixed<6>(type, row, previous, length);
        case 8:
            return unfilterFixed<8>(type, row, previous, length);
        default:
            return unfilterRowPlain(type, row, previous, length, bpp);
    }
}

const KernelSets<PngFilterKernels>& pngFilterKernelSets() {
    // Built on the first call, so the sets are ready even when another file asks for them during
    // static initialisation.
    static const KernelSets<PngFilterKernels> sets = {
        {"plain", CpuLevel::plain, {unfilterRowUnrolled}},
#if defined(__SSE2__)
        {"sse2", CpuLevel::sse2, {unfilterRowSse2}},
#endif
#if defined(__x86_64__) || defined(__i386__)
        {"avx2", CpuLevel::avx2, {unfilterRowAvx2}},
#endif
    };
    return sets;
}

namespace {

// Chosen once, so that a row costs one indirect call and no processor check. It is set during
// static initialisation, so unfilterRow must not be called from another file's static initialiser,
// which may run earlier.
const PngFilterKernels kPngFilterKernels = pngFilterKernelSets().best();

}  // namespace

void unfilterRow(PngFilterType type, uint8_t* row, const uint8_t* previous, size_t length,
                 int bpp) {
    kPngFilterKernels.unfilter(type, row, previous, length, bpp);
}

void unfilterRowPlain(PngFilterType type, uint8_t* row, const uint8_t* previous, size_t length,
                      int bpp) {
    const size_t back = static_cast<size_t>(bpp);
    for (size_t i = 0; i < length; ++i) {
        const int a = i >= back ? row[i - back] : 0;
        const int b = previous ? previous[i] : 0;
        // The upper left byte needs both a row above and a pixel to the left; lacking either, it
        // is zero.
        const int c = previous && i >= back ? previous[i - back] : 0;
        int predictor = 0;
        switch (type) {
            case PngFilterType::none:
                predictor = 0;
                break;
            case PngFilterType::sub:
                predictor = a;
                break;
            case PngFilterType::up:
                predictor = b;
                break;
            case PngFilterType::average:
                // Both operands are non-negative, so this division rounds down just as the
                // kernels' shift does.
                predictor = (a + b) / 2;
                break;
            case PngFilterType::paeth: {
                // Kept as int because p can leave the byte range: it runs from -255 (a = b = 0, c
                // = 255) to 510 (a = b = 255, c = 0).
                const int p = a + b - c;
                const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                break;
            }
        }
        // The cast wraps modulo 256, as the filter requires: 200 + 100 is stored as 44.
        row[i] = static_cast<uint8_t>(row[i] + predictor);
    }
}

}  // namespace codec
