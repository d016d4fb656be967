/*
 * mapped() and trueColour() fill in a TgaHeader, a test may still change its fields, and tgaFile()
 * joins it to the map and pixel bytes without checking that they agree, which lets tests make
 * broken files.
 */
#pragma once

// Builds small TGA files in memory for the decoder's tests: the 18-byte header, the colour map
// and the pixel data.

#include <cstdint>
#include <vector>

namespace codec::testing {

using Bytes = std::vector<uint8_t>;

// The defaults alone describe a 2 x 2 uncompressed 24-bit picture with its bottom row stored
// first.
struct TgaHeader {
    int colorMapType = 0;
    int type = 2;
    int mapFirst = 0;
    int mapLength = 0;
    int mapDepth = 0;
    int width = 2;
    int height = 2;
    int depth = 24;
    int flags = 0;
};

inline Bytes tgaFile(const TgaHeader& h, const Bytes& map, const Bytes& pixels) {
    // Two-byte fields go low byte first: a mapLength of 257 becomes 1, 1. The leading 0 is the
    // length of the image ID, so the map starts right after the header.
    Bytes b = {0,
               static_cast<uint8_t>(h.colorMapType),
               static_cast<uint8_t>(h.type),
               static_cast<uint8_t>(h.mapFirst),
               static_cast<uint8_t>(h.mapFirst >> 8),
               static_cast<uint8_t>(h.mapLength),
               static_cast<uint8_t>(h.mapLength >> 8),
               static_cast<uint8_t>(h.mapDepth),
               0,
               0,
               0,
               0,
               static_cast<uint8_t>(h.width),
               static_cast<uint8_t>(h.width >> 8),
               static_cast<uint8_t>(h.height),
               static_cast<uint8_t>(h.height >> 8),
               static_cast<uint8_t>(h.depth),
               static_cast<uint8_t>(h.flags)};
    b.insert(b.end(), map.begin(), map.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

inline TgaHeader mapped(int type, int mapDepth, int mapLength, int first = 0) {
    TgaHeader h;
    h.colorMapType = 1;
    h.type = type;
    h.mapDepth = mapDepth;
    h.mapLength = mapLength;
    h.mapFirst = first;
    // One-byte indices; a test that needs wider ones sets the depth afterwards.
    h.depth = 8;
    return h;
}

inline TgaHeader trueColour(int type, int depth, int flags = 0, int width = 2, int height = 2) {
    TgaHeader h;
    h.type = type;
    h.depth = depth;
    h.flags = flags;
    h.width = width;
    h.height = height;
    return h;
}

}  // namespace codec::testing
