// The OpenEXR PXR24 compressor on arbitrary block data (see exr_fuzz_part.h).
#include <cstddef>
#include <cstdint>

#include "exr_fuzz_part.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    codec::fuzz::fuzzCompressor(5, data, size);
    return 0;
}
