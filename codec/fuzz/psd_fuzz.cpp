// The PSD decoder alone on arbitrary bytes (header, resources, layers with their planes and
// effects, the merged image; its content test first, as detection runs it).
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/psd_decoder.h"
#include "fuzz_limits.h"
#include "util/image_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace codec;
    const std::span<const uint8_t> bytes(data, size);
    PsdDecoder decoder;
    limitForFuzzing(decoder);
    (void)decoder.isValidFile(bytes);
    try {
        (void)decoder.decode(bytes);
    } catch (const ImageException&) {
    }
    return 0;
}
