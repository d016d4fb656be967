/*
 * Compiles the shared row loop for AVX-512: its functions are always inlined, so they take on this
 * caller's target. Refused blocks use work as scratch.
 */
#include "formats/jpeg/jpeg_quantize_io_avx2.h"
#include "util/kernel_set.h"

#if defined(__x86_64__)

namespace codec {

PM_TARGET_AVX512_COMPRESS void quantizeAndInverseRowAvx512(const int16_t* table,
                                                           const int16_t* coefficients, int count,
                                                           uint8_t* out, int64_t outStride,
                                                           int32_t* work) {
    inverseRowAvx2(table, coefficients, count, out, outStride, work);
}

}  // namespace codec

#endif
