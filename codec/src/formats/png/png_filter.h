#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
// above are tested against.
void unfilterRowPlain(PngFilterType type, uint8_t* row, const uint8_t* previous, size_t length,
                      int bpp);

}  // namespace codec
