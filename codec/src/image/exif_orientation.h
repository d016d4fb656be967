#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace codec {

class ExifData;
class Image;

// The EXIF orientation is tag 274 of directory "ifd0". Every reader of it goes through here,
// so that its rules hold in one place: a missing tag, or one whose value has no elements, is
// absent; otherwise the value is the integer reading of its first element (0 for text).
// Values 2 to 8 move the pixels; 1 and every other number leave them as stored.

// The orientation of the EXIF data's "ifd0"; creates no directory.
std::optional<int64_t> exifOrientation(const ExifData& exif);
// The orientation of the image's EXIF data; creates no EXIF data on the image.
std::optional<int64_t> exifOrientation(const Image& image);

// Removes tag 274 from "ifd0", where there is one.
void removeExifOrientation(ExifData& exif);
void removeExifOrientation(Image& image);

// For data whose pixels were turned upright from `orientation`: removes tag 274 and, when the
// turn moved the pixels (2 to 8), the embedded thumbnail with "ifd1", the directory that
// describes it: the thumbnail still shows the pixels as they were stored and would disagree with
// the picture (decoding it to turn it too is not worth its cost and risk for a preview that
// viewers make again from the picture).
void exifTurnedUpright(ExifData& exif, int64_t orientation);
void exifTurnedUpright(Image& image, int64_t orientation);

// Whether an orientation turns or mirrors the pixels (2 to 8).
constexpr bool orientationMovesPixels(int64_t orientation) {
    return orientation >= 2 && orientation <= 8;
}

// Whether an orientation swaps width and height (5 to 8).
constexpr bool orientationSwapsAxes(int64_t orientation) {
    return orientation >= 5 && orientation <= 8;
}

struct OrientedSize {
    int width = 0;
    int height = 0;
};

// The upright size of a picture stored width x height.
constexpr OrientedSize orientedSize(int width, int height, int64_t orientation) {
    return orientationSwapsAxes(orientation) ? OrientedSize{height, width}
                                             : OrientedSize{width, height};
}

// The orientation that undoes this one: the quarter turns 6 and 8 undo each other, every other
// value undoes itself.
constexpr int64_t inverseOrientation(int64_t orientation) {
    return orientation == 6 ? 8 : orientation == 8 ? 6 : orientation;
}

// Where the upright pixels of a picture lie in its storage: upright pixel (x, y) is at byte
// base + x * colStep + y * rowStep of width x height stored pixels of `bpp` bytes in rows of
// `stride` bytes.
struct OrientedSteps {
    ptrdiff_t base = 0;
    ptrdiff_t colStep = 0;
    ptrdiff_t rowStep = 0;
};

OrientedSteps orientedSteps(ptrdiff_t width, ptrdiff_t height, ptrdiff_t stride, ptrdiff_t bpp,
                            int64_t orientation);

}  // namespace codec
