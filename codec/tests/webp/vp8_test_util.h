#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/webp/vp8.h"

namespace codec::test {

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::string& path);
void writeFile(const std::string& path, const Bytes& bytes);
bool haveTool(const char* name);
// Runs a shell command; true when it exits with 0.
bool runCommand(const std::string& command);

// The payload of the "VP8 " chunk of a simple RIFF file, with the payload of its ALPH chunk when
// it has one; nothing when there is no "VP8 " chunk.
struct LossyChunks {
    Bytes vp8;
    std::optional<Bytes> alph;
};
std::optional<LossyChunks> lossyChunks(const Bytes& file);

// A RIFF file holding one "VP8 " chunk with the payload.
Bytes wrapVp8(const Bytes& payload);

// VP8::decodePlanes on the chunks, run inside the decode guard.
std::optional<VP8Planes> decodeLossy(const LossyChunks& chunks,
                                     int64_t maxPixels = Decoder::defaultMaxPixels);

}  // namespace codec::test
