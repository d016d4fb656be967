/*
 * Checks how the orientation tag is read from Exif data, and what follows from its value: whether
 * pixels move, whether the axes swap and which size the upright image has. Each case runs first on
 * bare ExifData and then on an Image holding it, where the tag is read, removed and read again.
 */
#include "image/exif_orientation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exif/exif_data.h"
#include "exif/ifd_values.h"
#include "image/image.h"

namespace codec {
namespace {

TEST(ExifOrientation, ReadsOneRuleAndDerivesTheUprightSize) {
    struct Case {
        std::string name;
        std::function<void(ExifData&)> fill;
        std::optional<int64_t> value;
        bool moves;
        bool swaps;
    };
    // Wraps a value of any directory type in a filler that stores it under tag 274.
    const auto tag = [](auto v) { return [v](ExifData& e) { e["ifd0"].set(274, v); }; };
    // Text reads as 0 even when it spells a digit, and the first of several values counts. 65542
    // is 65536 + 6, so cutting it to 16 bits would turn it into a valid 6; it has to come back
    // whole and move nothing.
    std::vector<Case> cases = {
        {"no ifd0", [](ExifData&) {}, std::nullopt, false, false},
        {"ifd0 without the tag", [](ExifData& e) { e["ifd0"].set(296, IfdValueShort(2)); },
         std::nullopt, false, false},
        {"no elements", tag(IfdValueShort::list({})), std::nullopt, false, false},
        {"text", tag(IfdValueAscii("6")), 0, false, false},
        {"first of several", tag(IfdValueShort::list({6, 1})), 6, true, true},
        {"rational 16/2", tag(IfdValueRational(Rational(16, 2))), 8, true, true},
        {"long beyond 8", tag(IfdValueLong(65542)), 65542, false, false},
    };
    for (int v = 0; v <= 9; ++v) {
        // Values 2 to 8 move pixels and 5 to 8 also swap the axes; 0, 1 and 9 do neither.
        cases.push_back({"short " + std::to_string(v), tag(IfdValueShort(static_cast<uint16_t>(v))),
                         v, v >= 2 && v <= 8, v >= 5 && v <= 8});
    }
    for (const Case& c : cases) {
        ExifData exif;
        c.fill(exif);
        const std::optional<int64_t> read = exifOrientation(exif);
        EXPECT_EQ(read, c.value) << c.name;
        // A missing tag is treated as 1, the value that leaves the image as it is.
        const int64_t o = read.value_or(1);
        EXPECT_EQ(orientationMovesPixels(o), c.moves) << c.name;
        EXPECT_EQ(orientationSwapsAxes(o), c.swaps) << c.name;
        const OrientedSize size = orientedSize(4, 3, o);
        EXPECT_EQ(size.width, c.swaps ? 3 : 4) << c.name;
        EXPECT_EQ(size.height, c.swaps ? 4 : 3) << c.name;

        Image image(2, 2);
        image.setExif(exif);
        EXPECT_EQ(exifOrientation(image), c.value) << c.name;
        removeExifOrientation(image);
        EXPECT_EQ(exifOrientation(image), std::nullopt) << c.name;
        // Only tag 274 goes; a directory that held nothing else is left, empty.
        EXPECT_EQ(image.exif().containsKey("ifd0"), exif.containsKey("ifd0")) << c.name;
    }
}

TEST(ExifOrientation, ReadingAndRemovingCreateNoExifData) {
    Image image(2, 2);
    EXPECT_EQ(exifOrientation(image), std::nullopt);
    removeExifOrientation(image);
    // Ask hasExif and not exif(), since exif() creates the data on first access and would spoil
    // the check.
    EXPECT_FALSE(image.hasExif());
}

}  // namespace
}  // namespace codec
