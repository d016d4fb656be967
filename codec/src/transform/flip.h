#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace codec {

class Image;

// Mirror every frame in place and return the same image: left-right, top-bottom, or both (a
// half turn).
Image& flipHorizontal(Image& image);
Image& flipVertical(Image& image);
Image& flipHorizontalVertical(Image& image);

// Reverses the order of `count` consecutive pixels of `bpp` bytes from byte `start`, in place.
// Throws std::out_of_range when they do not lie inside `bytes`.
void reversePixels(std::span<uint8_t> bytes, size_t start, size_t count, int bpp);

}  // namespace codec
