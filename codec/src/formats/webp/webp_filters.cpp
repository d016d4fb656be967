/*
 * Restores filtered alpha bytes in place by adding a prediction to each stored byte, modulo 256.
 * The three public functions share one template and differ only in how they predict pixels right
 * of the first column below the top row. Predictions come from already restored neighbours, so
 * bands have to be unfiltered from top to bottom, each exactly once.
 */
#include "formats/webp/webp_filters.h"

#include <cstddef>

namespace codec {
namespace {

enum class Filter { horizontal, vertical, gradient };

// The top row of the plane: every filter predicts from the left.
void predictLine(uint8_t* row, int width) {
    for (int x = 1; x < width; ++x) row[x] = static_cast<uint8_t>(row[x] + row[x - 1]);
}

template <Filter F>
void unfilter(int width, int stride, int row, int numRows, uint8_t* data) {
    if (numRows <= 0 || width <= 0) return;
    uint8_t* cur = data + static_cast<std::ptrdiff_t>(row) * stride;
    int y = row;
    const int endRow = row + numRows;
    // Row 0 has nothing above it. A band that starts lower skips this and reads the row just
    // before its own first byte.
    if (y == 0) {
        predictLine(cur, width);
        ++y;
        cur += stride;
    }
    for (; y < endRow; ++y, cur += stride) {
        const uint8_t* top = cur - stride;
        // No left neighbour here, so every filter predicts the first column from above.
        cur[0] = static_cast<uint8_t>(cur[0] + top[0]);
        for (int x = 1; x < width; ++x) {
            int pred;
            if constexpr (F == Filter::horizontal) {
                pred = cur[x - 1];
            } else if constexpr (F == Filter::vertical) {
                pred = top[x];
            } else {
                pred = cur[x - 1] + top[x] - top[x - 1];
                // The prediction is clamped, though the sum below wraps: 200 + 100 - 20 = 280
                // becomes 255.
                pred = pred < 0 ? 0 : pred > 255 ? 255 : pred;
            }
            cur[x] = static_cast<uint8_t>(cur[x] + pred);
        }
    }
}

}  // namespace

void WebPFilters::horizontalUnfilter(int width, int, int stride, int row, int numRows,
                                     uint8_t* data) {
    unfilter<Filter::horizontal>(width, stride, row, numRows, data);
}

void WebPFilters::verticalUnfilter(int width, int, int stride, int row, int numRows,
                                   uint8_t* data) {
    unfilter<Filter::vertical>(width, stride, row, numRows, data);
}

void WebPFilters::gradientUnfilter(int width, int, int stride, int row, int numRows,
                                   uint8_t* data) {
    unfilter<Filter::gradient>(width, stride, row, numRows, data);
}

const WebPFilters::Unfilter WebPFilters::unfilters[4] = {nullptr, WebPFilters::horizontalUnfilter,
                                                         WebPFilters::verticalUnfilter,
                                                         WebPFilters::gradientUnfilter};

}  // namespace codec
