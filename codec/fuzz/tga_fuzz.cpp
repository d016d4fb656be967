// Decodes arbitrary bytes as a TGA file: every outcome must be an image, no image or an
// ImageException, never a crash, hang or overrun.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "formats/tga_decoder.h"
#include "fuzz_limits.h"
#include "util/image_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace codec;
    const std::span<const uint8_t> bytes(data, size);
    try {
        TgaDecoder decoder;
        limitForFuzzing(decoder);
        const std::optional<Image> image = decoder.decode(bytes);
        if (image && (image->width() < 1 || image->height() < 1)) std::abort();
    } catch (const ImageException&) {
    }
    return 0;
}
