#pragma once

#include <cstdint>

namespace codec {

// The loop filters on samples in a buffer whose lines are `stride` bytes apart. An h filter
// works across a vertical edge (the samples across it lie in one line), a v filter across a
// horizontal one. `p` is the first sample after the edge (q0); for the inner-edge forms it is
// the block's top-left sample and the edges at 4, 8 and 12 (4 for chroma) are filtered. `thresh`
// is the edge limit, `ithresh` the interior limit, `hevThresh` the high edge variance threshold.
// The plain forms are the reference for faster twins; thresh stays below 255 (the decoder's
// largest is 193).

void simpleVFilter16Plain(uint8_t* p, int stride, int thresh);
void simpleHFilter16Plain(uint8_t* p, int stride, int thresh);
void simpleVFilter16iPlain(uint8_t* p, int stride, int thresh);
void simpleHFilter16iPlain(uint8_t* p, int stride, int thresh);

void vFilter16Plain(uint8_t* p, int stride, int thresh, int ithresh, int hevThresh);
void hFilter16Plain(uint8_t* p, int stride, int thresh, int ithresh, int hevThresh);
void vFilter16iPlain(uint8_t* p, int stride, int thresh, int ithresh, int hevThresh);
void hFilter16iPlain(uint8_t* p, int stride, int thresh, int ithresh, int hevThresh);

// U and then V.
void vFilter8Plain(uint8_t* u, uint8_t* v, int stride, int thresh, int ithresh, int hevThresh);
void hFilter8Plain(uint8_t* u, uint8_t* v, int stride, int thresh, int ithresh, int hevThresh);
void vFilter8iPlain(uint8_t* u, uint8_t* v, int stride, int thresh, int ithresh, int hevThresh);
void hFilter8iPlain(uint8_t* u, uint8_t* v, int stride, int thresh, int ithresh, int hevThresh);

// The SSE2 twins.
void simpleVFilter16Sse2(uint8_t* p, int stride, int thresh);
void simpleHFilter16Sse2(uint8_t* p, int stride, int thresh);
void simpleVFilter16iSse2(uint8_t* p, int stride, int thresh);
void simpleHFilter16iSse2(uint8_t* p, int stride, int thresh);
void vFilter16Sse2(uint8_t* p, int stride, int thresh, int ithresh, int hevThresh);
void hFilter16Sse2(uint8_t* p, int stride, int thresh, int ithresh, int hevThresh);
void vFilter16iSse2(uint8_t* p, int stride, int thresh, int ithresh, int hevThresh);
void hFilter16iSse2(uint8_t* p, int stride, int thresh, int ithresh, int hevThresh);
void vFilter8Sse2(uint8_t* u, uint8_t* v, int stride, int thresh, int ithresh, int hevThresh);
void hFilter8Sse2(uint8_t* u, uint8_t* v, int stride, int thresh, int ithresh, int hevThresh);
void vFilter8iSse2(uint8_t* u, uint8_t* v, int stride, int thresh, int ithresh, int hevThresh);
void hFilter8iSse2(uint8_t* u, uint8_t* v, int stride, int thresh, int ithresh, int hevThresh);

}  // namespace codec
