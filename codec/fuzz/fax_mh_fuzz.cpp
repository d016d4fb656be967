// The fax decoder on arbitrary modified Huffman strips (see fax_fuzz_strip.h).
#include <cstddef>
#include <cstdint>

#include "fax_fuzz_strip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    codec::fuzz::fuzzFaxStrip(codec::FaxCoding::modifiedHuffman, data, size);
    return 0;
}
