#include "formats/jpeg/jpeg_quantize_io_avx2.h"

#if defined(__x86_64__)

namespace codec {

__attribute__((target("avx2,avx512f,avx512bw,avx512vl"))) bool quantizeAndInverseAvx512(
    const int16_t* table, const int16_t* coefficients, uint8_t* out, int64_t outStride) {
    return inverseAvx2(table, coefficients, out, outStride);
}

}  // namespace codec

#endif
