#pragma once

#include <cstdint>

#include "formats/webp/vp8_upsample.h"

namespace codec {

// yuvRowToRgbaPlain with SSE2, 8 pixels at a time; the plain form where SSE2 is missing.
void yuvRowToRgbaSse2(const uint8_t* y, const int16_t* u, const int16_t* v, uint8_t* dst, int len);
// chromaPairsPlain with SSE2, 8 pairs at a time.
void chromaPairsSse2(const uint8_t* t, const uint8_t* c, int first, int n, int16_t* top,
                     int16_t* bottom);

}  // namespace codec
