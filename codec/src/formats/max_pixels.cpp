/*
 * Enforces pixel limits in two ways: checkPixels judges one image on its own, while PixelBudget
 * carries a total from one add to the next. Both treat a limit below 1 as none and report an
 * excess with the same message ending.
 */
#include "formats/max_pixels.h"

#include <limits>

#include "util/image_exception.h"
#include "util/saturating_math.h"

namespace codec {

namespace {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

std::string exceedMessage(int64_t maxPixels) {
    return " exceed the maximum of " + std::to_string(maxPixels) + " pixels";
}

}  // namespace

void checkPixels(int64_t width, int64_t height, int64_t maxPixels, bool allowEmpty,
                 std::string_view format) {
    const std::string sides = std::to_string(width) + "x" + std::to_string(height);
    const bool invalid = allowEmpty ? (width < 0 || height < 0) : (width < 1 || height < 1);
    if (invalid) {
        throw ImageException("Invalid " + std::string(format.empty() ? "image" : format) +
                             " dimensions " + sides);
    }
    if (maxPixels >= 1 && saturatedProduct(width, height) > maxPixels) {
        throw ImageException(std::string(format.empty() ? "Image" : format) + " dimensions " +
                             sides + exceedMessage(maxPixels));
    }
}

void PixelBudget::add(int64_t width, int64_t height) {
    // Signed arithmetic as in the header fields, but saturating instead of wrapping.
    int64_t area = 0;
    if (__builtin_mul_overflow(width, height, &area)) {
        // Sides of equal sign overflow upwards and sides of differing sign downwards, so the signs
        // alone pick the bound.
        area = (width < 0) == (height < 0) ? kInt64Max : std::numeric_limits<int64_t>::min();
    }
    int64_t sum = 0;
    if (__builtin_add_overflow(total, area, &sum)) {
        // A sum overflows only when both operands share a sign, so the sign of area tells the
        // direction.
        sum = area > 0 ? kInt64Max : std::numeric_limits<int64_t>::min();
    }
    // Stored before the check: after a throw the total stays over the limit and remaining() gives
    // 0.
    total = sum;
    if (maxPixels >= 1 && total > maxPixels) throw ImageException(label + exceedMessage(maxPixels));
}

int64_t PixelBudget::remaining() const {
    if (maxPixels < 1) return kInt64Max;
    return total >= maxPixels ? 0 : maxPixels - total;
}

}  // namespace codec
