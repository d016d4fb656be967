#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/decoder.h"
#include "image/image.h"

namespace codec {

// One format the codec reads: its name, the file extensions it goes by (without dots, separated
// by spaces, the usual one first) and the maker of its decoder, whose isValidFile is the
// format's content test.
struct ImageFormat {
    std::string_view name;
    std::string_view extensions;
    std::unique_ptr<Decoder> (*makeDecoder)(int64_t maxPixels);

    std::vector<std::string> extensionList() const;
};

// Every format the codec reads, in the order detection tries their content tests: a file that two
// tests would accept is the earlier format's. A new format is one row of this table (formats.cpp).
std::span<const ImageFormat> imageFormats();

// The first format whose content test accepts the bytes, with the decoder that tested them
// (made with the default pixel limit; some tests leave header state in it); neither when no
// format accepts them.
struct DetectedFormat {
    const ImageFormat* format = nullptr;
    std::unique_ptr<Decoder> decoder;
};
DetectedFormat detectFormat(std::span<const uint8_t> bytes);

// Detection's decoder alone.
std::unique_ptr<Decoder> findDecoderForData(std::span<const uint8_t> bytes);

// Decodes a whole file by its content; nothing when no decoder accepts it or the accepting
// decoder makes no image. Decoder failures arrive as ImageException.
std::optional<Image> decodeImage(std::span<const uint8_t> bytes);

}  // namespace codec
