// The PVR decoder alone on arbitrary bytes (version 2, version 3 or a raw PVRTC texture; its
// content test first, as detection runs it).
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/pvr_decoder.h"
#include "fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    codec::PvrDecoder decoder;
    codec::fuzzDecoder(decoder, std::span<const uint8_t>(data, size));
    return 0;
}
