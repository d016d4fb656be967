/*
 * Gives tests a reference decode through the external dwebp tool and a flat list of a file's
 * top-level RIFF chunks, with offsets into the bytes passed in.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/reference_files.h"

namespace codec::test {

inline bool webpToolsPresent() {
    return haveTool("cwebp") && haveTool("dwebp");
}

// dwebp's RGBA decode of a WebP file.
inline std::optional<PnmImage> dwebpDecode(const std::string& webpPath) {
    const std::string out = webpPath + ".pam";
    if (!runQuietly("dwebp '" + webpPath + "' -pam -o '" + out + "'")) return std::nullopt;
    return readPnm(readFile(out));
}

struct RiffChunk {
    std::string tag;
    size_t offset = 0;  // of the payload
    size_t size = 0;
};

// The chunks after the RIFF/WEBP header, as a test sees them (no nesting).
inline std::vector<RiffChunk> riffChunks(const std::vector<uint8_t>& file) {
    std::vector<RiffChunk> chunks;
    size_t pos = 12;
    while (pos + 8 <= file.size()) {
        RiffChunk c;
        c.tag.assign(file.begin() + pos, file.begin() + pos + 4);
        // The top byte is widened before the shift, since a value of 0x80 or more would not fit a
        // 32-bit int.
        c.size = file[pos + 4] | file[pos + 5] << 8 | file[pos + 6] << 16 |
                 static_cast<size_t>(file[pos + 7]) << 24;
        c.offset = pos + 8;
        if (c.offset + c.size > file.size()) break;
        chunks.push_back(c);
        // Sizes exclude the pad byte: a 17-byte payload at 20 puts the next header at 20 + 17 + 1
        // = 38.
        pos = c.offset + c.size + (c.size & 1);
    }
    return chunks;
}

// With repeated tags, such as several ANMF chunks, the first one wins.
inline std::optional<RiffChunk> findChunk(const std::vector<uint8_t>& file,
                                          const std::string& tag) {
    for (const RiffChunk& c : riffChunks(file)) {
        if (c.tag == tag) return c;
    }
    return std::nullopt;
}

}  // namespace codec::test
