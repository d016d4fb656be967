// The PVR decoder alone on arbitrary bytes (version 2, version 3 or a raw PVRTC texture; its
// content test first, as detection runs it).
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/pvr_decoder.h"
#include "fuzz_limits.h"
#include "util/image_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace codec;
    const std::span<const uint8_t> bytes(data, size);
    PvrDecoder decoder;
    limitForFuzzing(decoder);
    (void)decoder.isValidFile(bytes);
    try {
        (void)decoder.decode(bytes);
    } catch (const ImageException&) {
    }
    return 0;
}
