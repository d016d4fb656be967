#pragma once

#include <array>
#include <cstdint>

#include "formats/decode_info.h"

namespace codec {

// A PVR version 2 header.
class Pvr2Info : public DecodeInfo {
  public:
    static constexpr uint32_t kTag = 0x21525650;  // "PVR!"
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t flags = 0;
    uint32_t bitCount = 0;
    uint32_t alphaMask = 0;
    uint32_t magic = 0;
    uint32_t numSurfaces = 0;
};

// A PVR version 3 header.
class Pvr3Info : public DecodeInfo {
  public:
    static constexpr uint32_t kVersion = 0x03525650;  // "PVR" and 3
    uint32_t format = 0;
    std::array<uint8_t, 4> order{};
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t metaDataSize = 0;
};

// A raw square 4-bit PVRTC texture without header; its side follows from the file length.
class PvrAppleInfo : public DecodeInfo {
  public:
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t magic = 0;
};

}  // namespace codec
