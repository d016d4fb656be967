#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "formats/jpeg/jpeg_encoder_scan.h"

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

inline bool haveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A scratch folder for files handed to the reference tools, removed at the end.
class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "jpeg_encoder_test_XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

// Runs a shell command; returns its exit status and puts its standard output and error into
// `output`.
inline int runCommand(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    return pclose(pipe);
}

// Binary PPM (P6) or PGM (P5) bytes.
inline std::vector<uint8_t> pnm(int w, int h, int channels, const std::vector<uint8_t>& pixels) {
    const std::string header =
        (channels == 1 ? "P5\n" : "P6\n") + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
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
