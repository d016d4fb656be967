/*
 * Takes the lossy image and alpha chunks out of a WebP file, puts a bare lossy payload back into a
 * minimal file, and decodes such chunks to planes. The decoding runs inside guardDecode, with the
 * caller's pixel limit.
 */
#include "webp/vp8_test_util.h"

#include <cstring>

#include "formats/guard_decode.h"

namespace codec::test {

std::optional<LossyChunks> lossyChunks(const Bytes& file) {
    std::optional<Bytes> vp8;
    std::optional<Bytes> alph;
    // Skips the RIFF tag, the file size and the WEBP tag.
    size_t at = 12;
    while (at + 8 <= file.size()) {
        const std::string tag(file.begin() + at, file.begin() + at + 4);
        const size_t size = file[at + 4] | (file[at + 5] << 8) | (file[at + 6] << 16) |
                            (size_t{file[at + 7]} << 24);
        const size_t start = at + 8;
        // A chunk cut short ends the walk, but those already found are kept.
        if (start + size > file.size()) break;
        const Bytes payload(file.begin() + start, file.begin() + start + size);
        if (tag == "VP8 ") vp8 = payload;
        if (tag == "ALPH") alph = payload;
        // Chunks of odd size are followed by a padding byte that their size leaves out.
        at = start + size + (size & 1);
    }
    if (!vp8) return std::nullopt;
    return LossyChunks{*vp8, alph};
}

Bytes wrapVp8(const Bytes& payload) {
    Bytes out;
    auto put32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const uint32_t padded = static_cast<uint32_t>(payload.size() + (payload.size() & 1));
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // A payload of 5 bytes is padded to 6, giving 18 here.
    put32(4 + 8 + padded);
    out.insert(out.end(), {'W', 'E', 'B', 'P', 'V', 'P', '8', ' '});
    put32(static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    if (payload.size() & 1) out.push_back(0);
    return out;
}

std::optional<VP8Planes> decodeLossy(const LossyChunks& chunks, int64_t maxPixels) {
    return guardDecode([&]() -> std::optional<VP8Planes> {
        WebPInfo info;
        if (chunks.alph) info.alphaData = InputBuffer(*chunks.alph);
        VP8 vp8(InputBuffer(chunks.vp8), info, DecodeLimits{.maxPixels = maxPixels});
        return vp8.decodePlanes();
    });
}

}  // namespace codec::test
