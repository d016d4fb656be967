#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "formats/jpeg/jpeg_encoder_scan.h"
#include "image/image.h"
#include "support/reference_files.h"

namespace codec::test {

// Interleaved 8-bit pixels as encoder rows.
class RawRows : public JpegPixelRows {
  public:
    RawRows(int w, int h, int ch, std::vector<uint8_t> bytes, bool withAlpha = false)
        : pixels(std::move(bytes)) {
        width = w;
        height = h;
        channels = ch;
        alpha = withAlpha;
    }
    const uint8_t* row(int y) override {
        return pixels.data() + static_cast<size_t>(y) * width * channels;
    }
    std::vector<uint8_t> pixels;
};

// A photo-like test picture: smooth gradients, a few edges and some noise.
inline std::vector<uint8_t> testPicture(int w, int h, int channels, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &bytes[(static_cast<size_t>(y) * w + x) * channels];
            const int noise = static_cast<int>(random() % 17) - 8;
            const int edge = ((x / 13 + y / 9) % 3) * 40;
            for (int c = 0; c < channels; ++c) {
                int v = (x * (c + 1) * 255) / (w + 1) / 2 + (y * 200) / (h + 1) / 2 + edge + noise;
                if (c == 3) v = (x * 7 + y * 3) % 256;
                p[c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
        }
    }
    return bytes;
}

// An 8-bit image of `channels` channels holding the bytes.
inline Image imageOf(int w, int h, int channels, const std::vector<uint8_t>& bytes) {
    Image image(w, h, {.numChannels = channels});
    std::copy(bytes.begin(), bytes.end(), image.data()->data());
    return image;
}

inline std::vector<uint8_t> randomBytes(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

// A well-formed ICC profile of `size` bytes (at least 160): an RGB display profile with one
// text tag, random bytes after it.
inline std::vector<uint8_t> iccProfile(size_t size) {
    std::vector<uint8_t> p = randomBytes(size, 9);
    std::fill(p.begin(), p.begin() + 160, 0);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(size >> (24 - 8 * i));
    const auto put = [&](size_t at, const char* text) {
        std::copy(text, text + 4, p.begin() + at);
    };
    put(4, "none");
    p[8] = 2;
    p[9] = 0x10;
    put(12, "mntr");
    put(16, "RGB ");
    put(20, "XYZ ");
    put(36, "acsp");
    // One tag: a copyright text of 12 bytes at offset 144.
    const uint8_t tags[] = {0, 0,  0,   1,   'c', 'p', 'r', 't', 0, 0, 0,   144, 0, 0,
                            0, 12, 't', 'e', 'x', 't', 0,   0,   0, 0, 'a', 'b', 0, 0};
    std::copy(std::begin(tags), std::end(tags), p.begin() + 128);
    return p;
}

// The payload of the first segment with marker `code` (after its length field), or empty.
inline std::vector<uint8_t> segmentPayload(const std::vector<uint8_t>& jpeg, uint8_t code) {
    size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
        const uint8_t marker = jpeg[i + 1];
        const size_t length = (jpeg[i + 2] << 8) | jpeg[i + 3];
        if (marker == code) {
            return {jpeg.begin() + i + 4, jpeg.begin() + std::min(jpeg.size(), i + 2 + length)};
        }
        if (marker == 0xDA) break;
        i += 2 + length;
    }
    return {};
}

}  // namespace codec::test
