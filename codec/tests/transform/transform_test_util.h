/*
 * Builds repeatable random images, sets and looks up their orientation tag, and compares their
 * stored bytes for the transform tests. It also holds the slow reference: storedPosition gives the
 * meaning of an orientation as plain coordinates, and referenceOriented applies it pixel by pixel,
 * so a test can compare a fast result with it through samePixels. The table of format cases feeds
 * both the image builder and the failure messages.
 */
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exif/exif_data.h"
#include "image/image.h"

namespace codec::test {

// The image's bytes as stored.
inline std::vector<uint8_t> bytesOf(const Image& image) {
    // The bytes are copied out, so the result stays the same if the image is changed later.
    const auto b = image.toUint8List();
    return {b.begin(), b.end()};
}

// An image whose every channel holds a random value of its format's range (0..1 for floats);
// palette images get random indices below min(16, 2^bits) and a random palette.
inline Image randomImage(int width, int height, const ImageOptions& options, unsigned seed) {
    Image image(width, height, options);
    std::mt19937 rng(seed);
    // An image without pixel storage is returned as it is, since there is nothing to fill.
    if (image.data() == nullptr) return image;
    ImageData& data = *image.data();
    if (Palette* palette = image.palette()) {
        for (int i = 0; i < palette->numColors(); ++i) {
            for (int c = 0; c < palette->numChannels(); ++c) palette->set(i, c, rng() % 256);
        }
    }
    const Format f = image.format();
    // Palette indices stop at 15 or at the format's own maximum: 2 bits give min(16, 4) - 1 = 3,
    // while 8 bits give 15.
    const double max = image.hasPalette() ? std::min<int64_t>(16, formatMaxValue(f) + 1) - 1
                                          : static_cast<double>(formatMaxValue(f));
    for (Pixel& p : data) {
        for (int c = 0; c < data.numChannels(); ++c) {
            if (isFloatFormat(f)) {
                p.set(c, static_cast<double>(rng() % 1001) / 1000.0);
            } else if (isSignedFormat(f)) {
                // Signed formats get values from 0 up to their maximum, so negative ones do not
                // occur in these images.
                p.set(c, static_cast<double>(rng() % (formatMaxValue(f) + 1)));
            } else {
                // The sum is made in 64 bits, because for uint32 the maximum plus one is 2^32,
                // which would wrap to 0 in 32 bits and make the modulus a division by zero.
                p.set(c, static_cast<double>(rng() % (static_cast<uint64_t>(max) + 1)));
            }
        }
    }
    return image;
}

inline void setOrientation(Image& image, int orientation) {
    // The value is stored unchecked, so tests can also set values outside 1 to 8, such as 0 or 9.
    image.exif()["ifd0"].set(IfdDirectory::kOrientationTag,
                             IfdValueShort(static_cast<uint16_t>(orientation)));
}

inline bool hasOrientationTag(const Image& image) {
    // Only the presence of the tag counts, not its value: an image tagged 1 gives true, and one
    // with no EXIF data or no ifd0 gives false.
    if (!image.hasExif()) return false;
    const IfdDirectory* ifd0 = image.exif().find("ifd0");
    return ifd0 != nullptr && ifd0->containsKey(IfdDirectory::kOrientationTag);
}

// Same size, format, channel count and bytes of pixel storage.
inline testing::AssertionResult samePixels(const Image& a, const Image& b) {
    // Palette colours, EXIF data and further frames are not compared, so tests that care about
    // them need checks of their own.
    if (a.width() != b.width() || a.height() != b.height() || a.format() != b.format() ||
        a.numChannels() != b.numChannels()) {
        return testing::AssertionFailure() << a.toString() << " vs " << b.toString();
    }
    const auto x = a.toUint8List();
    const auto y = b.toUint8List();
    if (!std::equal(x.begin(), x.end(), y.begin(), y.end())) {
        for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
            if (x[i] != y[i]) {
                return testing::AssertionFailure()
                       << "bytes differ first at " << i << ": " << int(x[i]) << " vs " << int(y[i])
                       << " (" << a.toString() << ")";
            }
        }
        // Reached when one list is the beginning of the other, so that no differing byte was
        // found.
        return testing::AssertionFailure() << "byte counts differ";
    }
    return testing::AssertionSuccess();
}

}  // namespace codec::test

namespace codec::test {

// Stored pixel under upright pixel (x, y) of a w x h frame, by the EXIF meaning of each value.
inline std::pair<int, int> storedPosition(int o, int x, int y, int w, int h) {
    // w and h are the stored size, while x and y are upright; for 5 to 8 the upright frame is h x
    // w, so x runs below h and y below w. Example: orientation 6 on a 3 x 2 frame maps upright (0,
    // 0) to stored (0, 1), the bottom left pixel.
    switch (o) {
        case 2:
            return {w - 1 - x, y};
        case 3:
            return {w - 1 - x, h - 1 - y};
        case 4:
            return {x, h - 1 - y};
        case 5:
            return {y, x};
        case 6:
            return {y, h - 1 - x};
        case 7:
            return {w - 1 - y, h - 1 - x};
        case 8:
            return {w - 1 - y, x};
        default:
            return {x, y};
    }
}

// The frame read upright through orientation o, built channel by channel through the pixel
// interface: the reference that the byte paths are held to.
inline Image referenceOriented(const Image& frame, int o) {
    const int w = frame.width();
    const int h = frame.height();
    const bool swap = o >= 5 && o <= 8;
    Image out = Image::fromResized(frame, swap ? h : w, swap ? w : h);
    // getPixel is called on a non-const image here, though the frame is only read.
    Image& in = const_cast<Image&>(frame);
    const int channels = frame.data()->numChannels();
    Pixel p, q;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            auto [sx, sy] = storedPosition(o, x, y, w, h);
            in.getPixel(sx, sy, p);
            out.getPixel(x, y, q);
            if (frame.hasPalette()) {
                // The index is copied, not the colour it stands for, so the result can be compared
                // byte for byte with the storage of a palette image.
                q.setIndex(p.index());
            } else {
                for (int c = 0; c < channels; ++c) q.set(c, p.get(c));
            }
        }
    }
    return out;
}

// The cases are written as brace lists, so the order of these fields matters.
struct FormatCase {
    Format format;
    int channels;
    bool palette;
};

// Whole-byte formats take the byte paths, the others the pixel paths.
inline const FormatCase kFormatCases[] = {
    {Format::uint1, 1, false},   {Format::uint1, 3, false},   {Format::uint2, 1, true},
    {Format::uint4, 2, false},   {Format::uint4, 3, false},   {Format::uint4, 1, true},
    {Format::uint8, 1, false},   {Format::uint8, 2, false},   {Format::uint8, 3, false},
    {Format::uint8, 4, false},   {Format::uint8, 3, true},    {Format::uint16, 3, false},
    {Format::uint16, 4, true},   {Format::int8, 2, false},    {Format::int16, 1, false},
    {Format::uint32, 3, false},  {Format::float16, 4, false}, {Format::float32, 4, false},
    {Format::float64, 2, false},
};

inline ImageOptions optionsOf(const FormatCase& c) {
    ImageOptions o;
    o.format = c.format;
    o.numChannels = c.channels;
    o.withPalette = c.palette;
    return o;
}

inline std::string nameOf(const FormatCase& c) {
    // The text identifies a case in failure messages: three channels with a palette end in "x3
    // palette".
    return toString(c.format) + "x" + std::to_string(c.channels) + (c.palette ? " palette" : "");
}

}  // namespace codec::test
