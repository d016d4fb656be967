#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "formats/decode_info.h"
#include "formats/decode_limits.h"
#include "formats/exr/exr_part.h"
#include "util/input_buffer.h"

namespace codec {

// An OpenEXR file of one part of flat image data, read whole by the constructor, pixels
// included.
class ExrImage : public DecodeInfo {
  public:
    static constexpr uint32_t kMagic = 20000630;
    static constexpr uint32_t kTiledFlag = 2;
    static constexpr uint32_t kLongNamesFlag = 4;

    // At least 8 bytes, the magic number, version 2, and no flag bits but tiled and long names.
    static bool isValidFile(std::span<const uint8_t> bytes);

    // Reads the file; every failure is an ImageException or a range error from the reads.
    ExrImage(std::span<const uint8_t> bytes, const DecodeLimits& limits);

    int width = 0;
    int height = 0;
    std::vector<std::unique_ptr<InternalExrPart>> parts;
    int version = 0;
    uint32_t flags = 0;

  private:
    void readImage(InputBuffer& input);
    void readScanlinePart(InternalExrPart& part, InputBuffer& input);
    void readTiledPart(InternalExrPart& part, InputBuffer& input);
};

}  // namespace codec
