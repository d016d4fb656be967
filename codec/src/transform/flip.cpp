#include "transform/flip.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "image/image.h"
#include "transform/bytes_per_pixel.h"
#include "transform/orient_bytes.h"

namespace codec {

namespace {

template <int kBpp>
void reverse(uint8_t* first, uint8_t* last, int bpp) {
    const int n = kBpp > 0 ? kBpp : bpp;
    uint8_t tmp[64];
    while (first < last) {
        if constexpr (kBpp == 1) {
            std::swap(*first, *last);
        } else if (n <= static_cast<int>(sizeof tmp)) {
            std::memcpy(tmp, first, n);
            std::memcpy(first, last, n);
            std::memcpy(last, tmp, n);
        } else {
            std::swap_ranges(first, first + n, last);
        }
        first += n;
        last -= n;
    }
}

}  // namespace

void reversePixels(std::span<uint8_t> bytes, size_t start, size_t count, int bpp) {
    if (count < 2 || bpp <= 0) return;
    const size_t length = count * static_cast<size_t>(bpp);
    if (start > bytes.size() || length > bytes.size() - start) {
        throw std::out_of_range("reversePixels: pixels outside the bytes");
    }
    uint8_t* first = bytes.data() + start;
    uint8_t* last = first + length - bpp;
    switch (bpp) {
        case 1:
            return reverse<1>(first, last, 1);
        case 3:
            return reverse<3>(first, last, 3);
        case 4:
            return reverse<4>(first, last, 4);
        default:
            return reverse<0>(first, last, bpp);
    }
}

namespace {

// Swaps two pixels through the pixel interface: palette indices, else r, g, b and a.
void swapPixels(Pixel& p, Pixel& q, bool palette) {
    if (palette) {
        const double i = p.index();
        p.setIndex(q.index());
        q.setIndex(i);
        return;
    }
    const double r = p.r(), g = p.g(), b = p.b(), a = p.a();
    p.setRgba(q.r(), q.g(), q.b(), q.a());
    q.setRgba(r, g, b, a);
}

// Mirrors every frame left-right, and top-bottom too for a half turn. Frames of whole-byte pixels
// reverse their bytes pixel by pixel: each row alone, or the whole storage at once for a half turn.
// Other frames swap pixels through the pixel interface: row `top` with row `bottom` (itself for a
// left-right flip), where a row that pairs with itself swaps only its left half with its right.
Image& mirrorFrames(Image& image, bool halfTurn) {
    for (int i = 0; i < image.numFrames(); ++i) {
        Image& frame = image.frame(i);
        ImageData* data = frame.data();
        if (data == nullptr) continue;
        const int w = frame.width();
        const int h = frame.height();
        const int bpp = bytesPerPixel(frame);
        if (bpp > 0) {
            const auto bytes = frame.toUint8List();
            if (halfTurn) {
                reversePixels(bytes, 0, static_cast<size_t>(w) * h, bpp);
            } else {
                const size_t stride = frame.rowStride();
                for (int y = 0; y < h; ++y) reversePixels(bytes, y * stride, w, bpp);
            }
            continue;
        }
        Pixel p(*data), q(*data);
        const int rows = halfTurn ? (h + 1) / 2 : h;
        for (int top = 0; top < rows; ++top) {
            const int bottom = halfTurn ? h - 1 - top : top;
            const int count = top == bottom ? w / 2 : w;
            for (int x = 0; x < count; ++x) {
                p.setPosition(x, top);
                q.setPosition(w - 1 - x, bottom);
                swapPixels(p, q, frame.hasPalette());
            }
        }
    }
    return image;
}

}  // namespace

Image& flipHorizontal(Image& image) {
    return mirrorFrames(image, false);
}

Image& flipVertical(Image& image) {
    for (int i = 0; i < image.numFrames(); ++i) {
        Image& frame = image.frame(i);
        // Whole rows move, so this serves packed sub-byte rows too.
        if (frame.data() != nullptr) {
            swapRowsBytes(frame.toUint8List(), frame.rowStride(), frame.height());
        }
    }
    return image;
}

Image& flipHorizontalVertical(Image& image) {
    return mirrorFrames(image, true);
}

}  // namespace codec
