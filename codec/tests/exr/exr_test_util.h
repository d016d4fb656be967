/*
 * Builds OpenEXR files in memory and reads the sample words of simple TIFF files, all in
 * little-endian order. A test fills an ExrFileSpec with channels, attributes and ready-made
 * blocks, and build() lays them out through LeWriter, whose calls chain because each returns the
 * writer. The specification is written as given, without consistency checks, so damaged or
 * contradictory files can be made the same way. readTiffWords goes the other way and yields raw
 * 32-bit words, leaving their interpretation to the caller.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/reference_files.h"

namespace codec::test {

using Bytes = std::vector<uint8_t>;

// Little-endian writer for hand-made files.
struct LeWriter {
    Bytes bytes;
    LeWriter& u8(uint32_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    LeWriter& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    LeWriter& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    LeWriter& u64(uint64_t v) {
        return u32(static_cast<uint32_t>(v)).u32(static_cast<uint32_t>(v >> 32));
    }
    LeWriter& str(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return u8(0);
    }
    LeWriter& raw(const Bytes& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    size_t size() const { return bytes.size(); }
};

// The samples of an uncompressed, little-endian, contiguous TIFF (as oiiotool writes it): one
// 32-bit word per sample, pixels in row order.
struct TiffSamples {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint32_t> words;
};

// Follows the first directory only. A file that is too short or does not begin with 'I' gives an
// empty result, while an offset past the end makes at() throw.
inline TiffSamples readTiffWords(const std::filesystem::path& p) {
    const Bytes b = readFile(p);
    TiffSamples t;
    if (b.size() < 8 || b[0] != 'I') return t;
    const auto u16 = [&](size_t o) { return static_cast<uint32_t>(b.at(o) | (b.at(o + 1) << 8)); };
    const auto u32 = [&](size_t o) { return u16(o) | (u16(o + 2) << 16); };
    const size_t ifd = u32(4);
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> counts;
    const auto values = [&](size_t entry) {
        const uint32_t type = u16(entry + 2);
        const uint32_t n = u32(entry + 4);
        const size_t size = type == 3 ? 2 : 4;
        // An entry is 12 bytes: tag, type, count, then either the values or their offset. Two
        // shorts (2 × 2 = 4 bytes) sit in the entry itself; three need 6 bytes, so its last word
        // is where they lie.
        const size_t at = n * size <= 4 ? entry + 8 : u32(entry + 8);
        std::vector<uint32_t> v;
        for (uint32_t i = 0; i < n; ++i) v.push_back(size == 2 ? u16(at + 2 * i) : u32(at + 4 * i));
        return v;
    };
    for (uint32_t i = 0, n = u16(ifd); i < n; ++i) {
        const size_t e = ifd + 2 + 12 * i;
        const uint32_t tag = u16(e);
        if (tag == 256) t.width = static_cast<int>(values(e)[0]);
        if (tag == 257) t.height = static_cast<int>(values(e)[0]);
        if (tag == 277) t.channels = static_cast<int>(values(e)[0]);
        if (tag == 273) offsets = values(e);
        if (tag == 279) counts = values(e);
    }
    for (size_t s = 0; s < offsets.size(); ++s) {
        // Strips are appended in table order, which keeps the pixels in row order. Bytes after the
        // last full word of a strip are dropped.
        for (uint32_t k = 0; k + 4 <= counts.at(s); k += 4) t.words.push_back(u32(offsets[s] + k));
    }
    return t;
}

}  // namespace codec::test

namespace codec::test {

// A hand-made OpenEXR file: a header of the attributes below, one offset table and the blocks
// (or tiles) as given, in order.
struct ExrChannelSpec {
    std::string name;
    uint32_t type = 1;  // 0 uint, 1 half, 2 float
    uint32_t xSampling = 1;
    uint32_t ySampling = 1;
};

struct ExrBlock {
    std::vector<uint32_t> header;  // y (scan lines) or tx, ty, lx, ly (tiles)
    Bytes data;
};

struct ExrFileSpec {
    uint32_t version = 2;
    uint32_t flags = 0;
    std::vector<ExrChannelSpec> channels;
    bool hasDataWindow = true;
    // xMin, yMin, xMax, yMax with both ends included, so the default is 4 × 2 pixels.
    int32_t window[4] = {0, 0, 3, 1};
    int compression = 0;
    // Adds the "tiles" attribute and nothing else. The tiled bit of the version field comes from
    // `flags`, so a tiled file has to set both.
    bool hasTiles = false;
    uint32_t tile[2] = {0, 0};
    uint8_t tileMode = 0;
    std::vector<std::pair<std::string, Bytes>> attributes;  // further attributes
    std::vector<ExrBlock> blocks;
    // Offset table entries beyond the blocks' own (to claim more blocks than the file holds).
    size_t extraOffsets = 0;

    Bytes build() const {
        LeWriter w;
        w.u32(20000630).u8(version).u8(flags).u16(flags >> 8);
        const auto attribute = [&](const std::string& name, const std::string& type,
                                   const Bytes& value) {
            w.str(name).str(type).u32(static_cast<uint32_t>(value.size())).raw(value);
        };
        LeWriter ch;
        for (const ExrChannelSpec& c : channels) {
            ch.str(c.name).u32(c.type).u32(0).u32(c.xSampling).u32(c.ySampling);
        }
        ch.u8(0);
        attribute("channels", "chlist", ch.bytes);
        attribute("compression", "compression", {static_cast<uint8_t>(compression)});
        if (hasDataWindow) {
            LeWriter dw;
            for (int32_t v : window) dw.u32(static_cast<uint32_t>(v));
            attribute("dataWindow", "box2i", dw.bytes);
        }
        if (hasTiles) {
            LeWriter t;
            t.u32(tile[0]).u32(tile[1]).u8(tileMode);
            attribute("tiles", "tiledesc", t.bytes);
        }
        for (const auto& [name, value] : attributes) attribute(name, "string", value);
        w.u8(0);
        // Offsets count from the start of the file, so the whole table, extra entries included,
        // has to be added before the first block's position is known. The step for each block must
        // match what the last loop writes: one header word and 4 data bytes take 4 + 4 + 4 = 12.
        size_t at = w.size() + 8 * (blocks.size() + extraOffsets);
        for (const ExrBlock& b : blocks) {
            w.u64(at);
            at += 4 * b.header.size() + 4 + b.data.size();
        }
        for (size_t i = 0; i < extraOffsets; ++i) w.u64(0);
        for (const ExrBlock& b : blocks) {
            for (uint32_t v : b.header) w.u32(v);
            w.u32(static_cast<uint32_t>(b.data.size())).raw(b.data);
        }
        return w.bytes;
    }
};

// Little-endian half samples.
inline Bytes halves(std::initializer_list<uint16_t> values) {
    LeWriter w;
    for (uint16_t v : values) w.u16(v);
    return w.bytes;
}

}  // namespace codec::test
