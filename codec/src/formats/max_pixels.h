#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "formats/decode_limits.h"

namespace codec {

// Throws an ImageException when a width × height image is empty (or, with allowEmpty, has a
// negative side) or exceeds maxPixels. A limit below 1 means no limit. The product is formed
// without wrapping, so sides read from 32-bit header fields cannot slip under the limit. A
// format name ("JPEG") takes the place of "image" in the messages, for formats whose messages
// name themselves.
void checkPixels(int64_t width, int64_t height, int64_t maxPixels, bool allowEmpty = false,
                 std::string_view format = {});

// A running pixel total over the frames, pages or layers of one file.
class PixelBudget {
  public:
    PixelBudget(int64_t maxPixels, std::string label)
        : maxPixels(maxPixels), label(std::move(label)) {}

    // Adds width × height to the total; throws an ImageException once the total passes the limit.
    void add(int64_t width, int64_t height);
    // What may still be added, or the largest 64-bit value without a limit.
    int64_t remaining() const;

    int64_t maxPixels;
    std::string label;
    int64_t total = 0;
};

}  // namespace codec
