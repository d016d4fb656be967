#pragma once

#include <cstdint>

namespace codec {

// Vector forms of jpegYccRowPlain and jpegReplicateRowPlain (jpeg_color.h), with the same
// results: SSE2, and AVX2 for processors that have it.
void jpegYccRowSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                    int width);
void jpegYccRowAvx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                    int width);
void jpegReplicateRowSse2(const uint8_t* in, uint8_t* out, int width, int shift, uint8_t* scratch);
void jpegReplicateRowAvx2(const uint8_t* in, uint8_t* out, int width, int shift, uint8_t* scratch);
// jpegYccHalfRowPlain's vector forms.
void jpegYccHalfRowSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                        int width);
void jpegYccHalfRowAvx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                        int width);

}  // namespace codec
