/*
 * Gives the shared header's inlined one-block transform an external name; on false, out is
 * untouched and the caller must transform the block.
 */
#include "formats/jpeg/jpeg_quantize_io_avx2.h"

#if defined(__x86_64__) || defined(__i386__)

namespace codec {

__attribute__((target("avx2"))) bool quantizeAndInverseAvx2(const int16_t* table,
                                                            const int16_t* coefficients,
                                                            uint8_t* out, int64_t outStride) {
    return inverseAvx2(table, coefficients, out, outStride);
}

}  // namespace codec

#endif
