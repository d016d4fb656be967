// Format detection and decoding of arbitrary bytes: every malformed input must end in an
// ImageException or no image.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/formats.h"
#include "fuzz_limits.h"
#include "util/image_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace codec;
    const std::span<const uint8_t> bytes(data, size);
    try {
        auto decoder = findDecoderForData(bytes);
        if (!decoder) return 0;
        limitForFuzzing(*decoder);
        (void)decoder->decode(bytes);
    } catch (const ImageException&) {
    }
    return 0;
}
