// The PSD decoder alone on arbitrary bytes (header, resources, layers with their planes and
// effects, the merged image; its content test first, as detection runs it).
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/psd_decoder.h"
#include "fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    codec::PsdDecoder decoder;
    codec::fuzzDecoder(decoder, std::span<const uint8_t>(data, size));
    return 0;
}
