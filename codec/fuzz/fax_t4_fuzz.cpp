// The fax decoder on arbitrary T.4 strips (see fax_fuzz_strip.h).
#include <cstddef>
#include <cstdint>

#include "fax_fuzz_strip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    codec::fuzz::fuzzFaxStrip(codec::FaxCoding::t4, data, size);
    return 0;
}
