#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace codec::testing {

using Bytes = std::vector<uint8_t>;

// LZW codes of `indices`, every pixel a literal, packed least significant bit first at the
// width a decoder reads them with; a clear code first and the end code last unless cut.
inline Bytes gifLzw(const Bytes& indices, int codeSize, bool end = true) {
    const uint32_t clear = 1u << codeSize;
    uint32_t next = clear + 2;
    int width = codeSize + 1;
    bool previous = false;
    Bytes out;
    uint32_t acc = 0;
    int bits = 0;
    auto put = [&](uint32_t code) {
        acc |= code << bits;
        bits += width;
        while (bits >= 8) {
            out.push_back(static_cast<uint8_t>(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    put(clear);
    for (const uint8_t v : indices) {
        put(v);
        if (previous && next < 4096) ++next;
        if (width < 12 && next >= (1u << width)) ++width;
        previous = true;
    }
    if (end) put(clear + 1);
    if (bits > 0) out.push_back(static_cast<uint8_t>(acc));
    return out;
}

// Data sub-blocks of at most 255 bytes, with the terminator unless cut.
inline Bytes subBlocks(const Bytes& data, bool terminator = true) {
    Bytes out;
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    if (terminator) out.push_back(0);
    return out;
}

inline void put16(Bytes& out, int v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Header and logical screen with a global table of 2^(bits) grey entries (entry i = 40 i), or
// none for bits 0.
inline Bytes gifHeader(int width, int height, int tableBits, int background = 0,
                       const std::string& version = "GIF89a") {
    Bytes out(version.begin(), version.end());
    put16(out, width);
    put16(out, height);
    out.push_back(static_cast<uint8_t>(tableBits > 0 ? 0x80 | (tableBits - 1) : 0));
    out.push_back(static_cast<uint8_t>(background));
    out.push_back(0);
    for (int i = 0; i < (tableBits > 0 ? 1 << tableBits : 0); ++i) {
        const auto v = static_cast<uint8_t>(40 * i);
        for (int k = 0; k < 3; ++k) out.push_back(v);
    }
    return out;
}

inline Bytes graphicControl(int disposal, int delay, int transparent = -1) {
    Bytes out = {0x21, 0xF9, 4, static_cast<uint8_t>((disposal << 2) | (transparent >= 0 ? 1 : 0))};
    put16(out, delay);
    out.push_back(static_cast<uint8_t>(transparent >= 0 ? transparent : 0));
    out.push_back(0);
    return out;
}

struct GifFrame {
    int x = 0, y = 0, width = 0, height = 0;
    Bytes indices{};  // in file order (pass order when interlaced)
    int codeSize = 2;
    bool interlaced = false;
    int localBits = 0;       // a local table of 2^bits entries (entry i = 255 - 30 i), else none
    bool end = true;         // the end code after the pixels
    bool terminator = true;  // the zero-length sub-block
};

inline Bytes imageBlock(const GifFrame& f) {
    Bytes out = {0x2C};
    put16(out, f.x);
    put16(out, f.y);
    put16(out, f.width);
    put16(out, f.height);
    out.push_back(static_cast<uint8_t>((f.interlaced ? 0x40 : 0) |
                                       (f.localBits > 0 ? 0x80 | (f.localBits - 1) : 0)));
    for (int i = 0; i < (f.localBits > 0 ? 1 << f.localBits : 0); ++i) {
        const auto v = static_cast<uint8_t>(255 - 30 * i);
        for (int k = 0; k < 3; ++k) out.push_back(v);
    }
    out.push_back(static_cast<uint8_t>(f.codeSize));
    const Bytes blocks = subBlocks(
        f.codeSize < 12 ? gifLzw(f.indices, f.codeSize, f.end) : Bytes{0xFF, 0xFF}, f.terminator);
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

inline Bytes netscapeLoop(int b1, int b2, int count) {
    Bytes out = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    out.push_back(static_cast<uint8_t>(b1));
    out.push_back(static_cast<uint8_t>(b2));
    put16(out, count);
    out.push_back(0);
    return out;
}

inline Bytes concat(const std::vector<Bytes>& parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace codec::testing
