// The JPEG decoder alone on arbitrary bytes (its content test first, as detection runs it).
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/jpeg_decoder.h"
#include "fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    codec::JpegDecoder decoder;
    codec::fuzzDecoder(decoder, std::span<const uint8_t>(data, size));
    return 0;
}
