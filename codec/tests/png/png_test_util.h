#pragma once

// Builds small PNG and animated PNG files in memory for the decoder's tests: chunks with their
// CRCs and zlib-compressed rows; and where the PNG suite's files are.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/png_decoder.h"
#include "support/expect_failure.h"
#include "util/image_exception.h"

namespace codec::testing {

using Bytes = std::vector<uint8_t>;

inline void putBe32(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

inline void putBe16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// One chunk: length, type, data, CRC (spoiled when badCrc). `length` overrides the length field.
inline Bytes pngChunk(const std::string& type, const Bytes& data, bool badCrc = false,
                      int64_t length = -1) {
    Bytes out;
    out.reserve(12 + data.size());
    putBe32(out, length >= 0 ? static_cast<uint32_t>(length) : static_cast<uint32_t>(data.size()));
    for (char c : type) out.push_back(static_cast<uint8_t>(c));
    for (uint8_t b : data) out.push_back(b);
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type.data()), 4);
    if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    putBe32(out, static_cast<uint32_t>(crc) ^ (badCrc ? 1u : 0u));
    return out;
}

inline Bytes ihdrData(uint32_t width, uint32_t height, int depth, int colorType,
                      int interlace = 0) {
    Bytes d;
    putBe32(d, width);
    putBe32(d, height);
    d.push_back(static_cast<uint8_t>(depth));
    d.push_back(static_cast<uint8_t>(colorType));
    d.push_back(0);
    d.push_back(0);
    d.push_back(static_cast<uint8_t>(interlace));
    return d;
}

inline Bytes zlibCompress(const Bytes& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    out.resize(size);
    return out;
}

// Raw rows (each row of rowBytes bytes) with filter type `filter` (0 = none) in front of each.
inline Bytes withFilterBytes(const Bytes& rows, size_t rowBytes, uint8_t filter = 0) {
    Bytes out;
    for (size_t at = 0; at < rows.size(); at += rowBytes) {
        out.push_back(filter);
        out.insert(out.end(), rows.begin() + at, rows.begin() + at + rowBytes);
    }
    return out;
}

// The signature followed by the chunks.
inline Bytes pngFile(const std::vector<Bytes>& chunks) {
    Bytes out = {137, 80, 78, 71, 13, 10, 26, 10};
    for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
    return out;
}

// A still PNG of unfiltered rows: IHDR, the extra chunks, one IDAT, IEND.
inline Bytes simplePng(uint32_t width, uint32_t height, int depth, int colorType, const Bytes& rows,
                       const std::vector<Bytes>& extra = {}) {
    const int channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
    const size_t rowBytes = (static_cast<size_t>(width) * channels * depth + 7) / 8;
    std::vector<Bytes> chunks = {pngChunk("IHDR", ihdrData(width, height, depth, colorType))};
    chunks.insert(chunks.end(), extra.begin(), extra.end());
    chunks.push_back(pngChunk("IDAT", zlibCompress(withFilterBytes(rows, rowBytes))));
    chunks.push_back(pngChunk("IEND", {}));
    return pngFile(chunks);
}

// Animated PNG chunks.
inline Bytes actlData(uint32_t numFrames, uint32_t plays = 0) {
    Bytes d;
    putBe32(d, numFrames);
    putBe32(d, plays);
    return d;
}

struct FrameControl {
    uint32_t width, height, xOffset = 0, yOffset = 0;
    uint16_t delayNum = 0, delayDen = 0;
    uint8_t dispose = 0, blend = 0;
};

inline Bytes fctlData(uint32_t sequence, const FrameControl& f) {
    Bytes d;
    putBe32(d, sequence);
    putBe32(d, f.width);
    putBe32(d, f.height);
    putBe32(d, f.xOffset);
    putBe32(d, f.yOffset);
    putBe16(d, f.delayNum);
    putBe16(d, f.delayDen);
    d.push_back(f.dispose);
    d.push_back(f.blend);
    return d;
}

inline Bytes fdatChunk(uint32_t sequence, const Bytes& compressed) {
    Bytes d;
    putBe32(d, sequence);
    d.insert(d.end(), compressed.begin(), compressed.end());
    return pngChunk("fdAT", d);
}

// One frame of an 8-bit RGBA animation: its control and its pixels (width x height x 4).
struct RgbaFrame {
    FrameControl control;
    Bytes pixels;
};

// An 8-bit RGBA APNG: frame 0 in IDAT (its pixels must cover the canvas), the others in fdAT.
// acTL declares `declared` frames (default: all).
inline Bytes rgbaApng(uint32_t width, uint32_t height, const std::vector<RgbaFrame>& frames,
                      int64_t declared = -1) {
    std::vector<Bytes> chunks = {
        pngChunk("IHDR", ihdrData(width, height, 8, 6)),
        pngChunk("acTL", actlData(declared >= 0 ? static_cast<uint32_t>(declared)
                                                : static_cast<uint32_t>(frames.size())))};
    uint32_t sequence = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const RgbaFrame& f = frames[i];
        chunks.push_back(pngChunk("fcTL", fctlData(sequence++, f.control)));
        const Bytes data = zlibCompress(withFilterBytes(f.pixels, f.control.width * 4));
        if (i == 0) {
            chunks.push_back(pngChunk("IDAT", data));
        } else {
            chunks.push_back(fdatChunk(sequence++, data));
        }
    }
    chunks.push_back(pngChunk("IEND", {}));
    return pngFile(chunks);
}

// The PNG conformance suite as Debian's libsixel-examples installs it (scripts/setup.sh), in
// folders by what the files test.
inline const std::filesystem::path kPngSuiteDir =
    "/usr/share/doc/libsixel-examples/examples/images/pngsuite";

// The suite's .png files, sorted; none, and a failure of the running test that names the
// package, when it is not installed.
inline std::vector<std::filesystem::path> pngSuiteFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(kPngSuiteDir, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->path().extension() == ".png") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        ADD_FAILURE() << "no PNG suite in " << kPngSuiteDir
                      << " (libsixel-examples, which scripts/setup.sh installs)";
    }
    return files;
}

// The decode's ImageException message, or "(no exception)".
inline std::string failureOf(const Bytes& file, int64_t maxPixels = Decoder::defaultMaxPixels) {
    return test::failureMessage([&] { PngDecoder(maxPixels).decode(file); });
}

}  // namespace codec::testing
