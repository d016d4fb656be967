#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "formats/decode_info.h"
#include "formats/decoder.h"
#include "util/input_buffer.h"

namespace codec {

enum class PsdColorMode { bitmap, grayscale, indexed, rgb, cmyk, multiChannel, duoTone, lab };

// A PSD document. The constructor reads the header and splits the file into its sections
// (views into the caller's bytes); it throws for a header cut short or an unknown colour mode.
class PsdImage : public DecodeInfo {
  public:
    static constexpr uint32_t kSignature = 0x38425053;  // "8BPS"

    explicit PsdImage(std::span<const uint8_t> bytes,
                      int64_t maxPixels = Decoder::defaultMaxPixels);

    uint32_t width = 0;
    uint32_t height = 0;
    // The first word of the file; 0 when the version or the reserved bytes are wrong.
    uint32_t signature = 0;
    uint32_t version = 0;
    uint32_t channels = 0;
    uint32_t depth = 0;
    PsdColorMode colorMode = PsdColorMode::bitmap;
    int64_t fileLength = 0;
    std::optional<InputBuffer> input;
    std::optional<InputBuffer> imageResourceData;
    std::optional<InputBuffer> layerAndMaskData;
    std::optional<InputBuffer> imageData;
    int64_t maxPixels;
};

}  // namespace codec
