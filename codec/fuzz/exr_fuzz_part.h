#pragma once

// A part for the compressor fuzz targets: the input's first byte picks one of three headers
// (scan lines of four half channels; scan lines of uint, float and half channels with a
// subsampled one; float and half tiles), its second byte the block or tile, and the rest is the
// block's compressed data. Every outcome must be bytes or an exception (which the decoder's
// guard turns into an ImageException), never a crash, hang or overrun.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formats/exr/exr_compressor.h"
#include "formats/exr/exr_part.h"
#include "util/image_exception.h"
#include "util/input_buffer.h"

namespace codec::fuzz {

struct FuzzChannel {
    const char* name;
    uint32_t type;
    uint32_t xs;
    uint32_t ys;
};

inline std::vector<uint8_t> exrHeader(int compression, bool tiled, int width, int height,
                                      const std::vector<FuzzChannel>& channels) {
    std::vector<uint8_t> b;
    const auto u8 = [&](uint32_t v) { b.push_back(static_cast<uint8_t>(v)); };
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(v >> (8 * i));
    };
    const auto str = [&](const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        u8(0);
    };
    std::vector<uint8_t> list;
    for (const FuzzChannel& c : channels) {
        list.insert(list.end(), c.name, c.name + std::char_traits<char>::length(c.name) + 1);
        for (uint32_t v : {c.type, 0u, c.xs, c.ys}) {
            for (int i = 0; i < 4; ++i) list.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    list.push_back(0);
    str("channels");
    str("chlist");
    u32(static_cast<uint32_t>(list.size()));
    b.insert(b.end(), list.begin(), list.end());
    str("compression");
    str("compression");
    u32(1);
    u8(static_cast<uint32_t>(compression));
    str("dataWindow");
    str("box2i");
    u32(16);
    for (int v : {0, 0, width - 1, height - 1}) u32(static_cast<uint32_t>(v));
    if (tiled) {
        str("tiles");
        str("tiledesc");
        u32(9);
        u32(16);
        u32(16);
        u8(0);
    }
    u8(0);
    b.resize(b.size() + 8 * 64);  // room for the offset tables
    return b;
}

// Runs one fuzz input through the compressor of `compression`.
inline void fuzzCompressor(int compression, const uint8_t* data, size_t size) {
    if (size < 2) return;
    const int layout = data[0] % 3;
    std::vector<uint8_t> header;
    if (layout == 0) {
        header = exrHeader(compression, false, 37, 40,
                           {{"A", 1, 1, 1}, {"B", 1, 1, 1}, {"G", 1, 1, 1}, {"R", 1, 1, 1}});
    } else if (layout == 1) {
        header = exrHeader(compression, false, 20, 33,
                           {{"B", 0, 1, 1}, {"C", 1, 2, 2}, {"G", 2, 1, 1}, {"R", 1, 1, 1}});
    } else {
        header = exrHeader(compression, true, 50, 20, {{"R", 1, 1, 1}, {"Z", 2, 1, 1}});
    }
    try {
        InputBuffer input(header);
        InternalExrPart part(layout == 2, input, int64_t{1} << 20);
        std::unique_ptr<ExrCompressor> compressor =
            part.tiled ? ExrCompressor::create(part.compression, part, part.maxBytesPerTileLine,
                                               static_cast<int>(*part.tileHeight))
                       : ExrCompressor::create(part.compression, part, part.largestLineSize);
        InputBuffer block(std::span<const uint8_t>(data + 2, size - 2));
        if (part.tiled) {
            const int tx = data[1] % static_cast<int>(part.numXTiles[0]);
            const int ty = (data[1] >> 4) % static_cast<int>(part.numYTiles[0]);
            compressor->uncompress(block, tx * 16, ty * 16, 16, 16);
        } else {
            const int blocks = (part.height + part.linesInBuffer - 1) / part.linesInBuffer;
            compressor->uncompress(block, 0, (data[1] % blocks) * part.linesInBuffer);
        }
    } catch (const std::exception&) {
        // The decoder's guard turns every such failure into an ImageException.
    }
}

}  // namespace codec::fuzz
