// Decodes arbitrary bytes as an icon (PNG and bitmap entries): every outcome must be an image, no
// image or an ImageException, never a crash, hang or overrun.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/ico_decoder.h"
#include "fuzz_limits.h"
#include "util/image_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace codec;
    const std::span<const uint8_t> bytes(data, size);
    try {
        IcoDecoder decoder;
        limitForFuzzing(decoder);
        // A PNG entry may give an empty image, as the PNG decoder does.
        (void)decoder.decode(bytes);
    } catch (const ImageException&) {
    }
    return 0;
}
