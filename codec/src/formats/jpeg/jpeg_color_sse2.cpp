/*
 * With SSE2, puts the templates of jpeg_color_lanes.h behind plain functions: each passes its
 * arguments on unchanged, and both colour conversions fix the template argument to false. Without
 * `__SSE2__` nothing here is compiled.
 */
#include "formats/jpeg/jpeg_color.h"
#include "formats/jpeg/jpeg_color_lanes.h"

#if defined(__SSE2__)

namespace codec {

void jpegYccRowSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                    int width) {
    yccRow<false>(y, cb, cr, rgb, width);
}

void jpegReplicateRowSse2(const uint8_t* in, uint8_t* out, int width, int shift, uint8_t* scratch) {
    replicateRow(in, out, width, shift, scratch);
}

void jpegYccHalfRowSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                        int width) {
    yccHalfRow<false>(y, cb, cr, rgb, width);
}

}  // namespace codec

#endif
