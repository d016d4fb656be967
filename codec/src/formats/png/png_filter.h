#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "util/kernel_set.h"

namespace codec {

// The row filters, in the order of their type byte.
enum class PngFilterType : uint8_t {
    none,
    sub,
    up,
    average,
    paeth,
};

// "PngFilterType.paeth" and so on.
std::string toString(PngFilterType type);

// Undoes one row's filter in place, modulo 256: `row` holds `length` filtered bytes, `previous`
// the unfiltered row above (nullptr for the first row of an image or pass, which counts as
// zeros), `bpp` the bytes per complete pixel (at least 1), which is how far back the left
// neighbour lies.
void unfilterRow(PngFilterType type, uint8_t* row, const uint8_t* previous, size_t length, int bpp);

// The same rules written plainly, byte by byte, for any bpp: the reference that the kernels
// below are tested against.
void unfilterRowPlain(PngFilterType type, uint8_t* row, const uint8_t* previous, size_t length,
                      int bpp);

// The kernels behind unfilterRow, one set for each instruction level; unfilterRow uses the
// widest. Each takes unfilterRow's arguments.
using PngUnfilterKernel = void (*)(PngFilterType type, uint8_t* row, const uint8_t* previous,
                                   size_t length, int bpp);
struct PngFilterKernels {
    PngUnfilterKernel unfilter;
};
const KernelSets<PngFilterKernels>& pngFilterKernelSets();

// The plain set's kernel: the rules unrolled for each common pixel size.
void unfilterRowUnrolled(PngFilterType type, uint8_t* row, const uint8_t* previous, size_t length,
                         int bpp);
// SSE2 for the serial filters (sub, average, paeth) at 3 and 4 bytes per pixel, where the
// channels of a pixel are undone side by side in one register; unfilterRowUnrolled for the rest
// (png_filter_sse2.cpp).
void unfilterRowSse2(PngFilterType type, uint8_t* row, const uint8_t* previous, size_t length,
                     int bpp);
// The same kernels built for AVX2, which has single instructions for Paeth's absolute values
// and choices (png_filter_avx2.cpp).
void unfilterRowAvx2(PngFilterType type, uint8_t* row, const uint8_t* previous, size_t length,
                     int bpp);

}  // namespace codec
