#pragma once

#include <cstdint>
#include <span>

#include "formats/decode_info.h"

namespace codec {

// An OpenEXR file.
class ExrImage : public DecodeInfo {
  public:
    static constexpr uint32_t kMagic = 20000630;
    static constexpr uint32_t kTiledFlag = 2;
    static constexpr uint32_t kLongNamesFlag = 4;

    // At least 8 bytes, the magic number, version 2, and no flag bits but tiled and long names.
    static bool isValidFile(std::span<const uint8_t> bytes);
};

}  // namespace codec
