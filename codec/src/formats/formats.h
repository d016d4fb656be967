#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "formats/decoder.h"
#include "image/image.h"

namespace codec {

// Format detection by content: creates the decoders in the fixed order JPEG, PNG, GIF, WebP,
// TIFF, PSD, OpenEXR, BMP, PNM, TGA, ICO, PVR, each with the default pixel limit, and returns
// the first whose content test accepts the bytes (some tests leave header state in it).
std::unique_ptr<Decoder> findDecoderForData(std::span<const uint8_t> bytes);

// Decodes a whole file by its content; nothing when no decoder accepts it or the accepting
// decoder makes no image. Decoder failures arrive as ImageException.
std::optional<Image> decodeImage(std::span<const uint8_t> bytes);

}  // namespace codec
