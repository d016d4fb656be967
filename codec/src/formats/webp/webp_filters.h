#pragma once

#include <cstdint>

namespace codec {

// The inverse spatial predictors of an alpha plane. Each unfilters rows row to row + numRows - 1
// of `data` in place (stride bytes per row); a band that starts below the top reads the row
// above it, which the previous band has already unfiltered.
class WebPFilters {
  public:
    static void horizontalUnfilter(int width, int height, int stride, int row, int numRows,
                                   uint8_t* data);
    static void verticalUnfilter(int width, int height, int stride, int row, int numRows,
                                 uint8_t* data);
    static void gradientUnfilter(int width, int height, int stride, int row, int numRows,
                                 uint8_t* data);

    using Unfilter = void (*)(int, int, int, int, int, uint8_t*);
    // By filter number 0 to 3; entry 0 is null (no filter).
    static const Unfilter unfilters[4];
};

}  // namespace codec
