#include "formats/jpeg/jpeg_color.h"
#include "formats/jpeg/jpeg_color_lanes.h"

#if defined(__x86_64__) || defined(__i386__)

namespace codec {

__attribute__((target("avx2"))) void jpegYccRowAvx2(const uint8_t* y, const uint8_t* cb,
                                                    const uint8_t* cr, uint8_t* rgb, int width) {
    yccRow<true>(y, cb, cr, rgb, width);
}

__attribute__((target("avx2"))) void jpegReplicateRowAvx2(const uint8_t* in, uint8_t* out,
                                                          int width, int shift, uint8_t* scratch) {
    replicateRow(in, out, width, shift, scratch);
}

__attribute__((target("avx2"))) void jpegYccHalfRowAvx2(const uint8_t* y, const uint8_t* cb,
                                                        const uint8_t* cr, uint8_t* rgb,
                                                        int width) {
    yccHalfRow<true>(y, cb, cr, rgb, width);
}

}  // namespace codec

#endif
