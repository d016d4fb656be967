// Decodes arbitrary bytes as OpenEXR (header, offset tables and blocks of every compression):
// every outcome must be an image, no image or an ImageException, never a crash, hang or
// overrun.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/exr_decoder.h"
#include "fuzz_limits.h"
#include "util/image_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace codec;
    try {
        ExrDecoder decoder;
        limitForFuzzing(decoder);
        (void)decoder.decode(std::span<const uint8_t>(data, size));
    } catch (const ImageException&) {
    }
    return 0;
}
