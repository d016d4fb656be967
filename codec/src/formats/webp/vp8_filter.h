#pragma once

#include <cstdint>

#include "formats/webp/vp8_loop_filter.h"
#include "formats/webp/vp8_predict.h"
#include "formats/webp/vp8_transform.h"
#include "formats/webp/vp8_upsample.h"
#include "formats/webp/vp8_upsample_sse2.h"
#include "util/kernel_set.h"

namespace codec {

// The pixel kernels of the lossy decoder, reached through one table so that a faster twin of a
// kernel can take the place of its plain form. Blocks are in the work block (rows kVP8Bps
// apart); coefficients are 16 per block. A default-made table holds the plain forms.
class VP8Filter {
  public:
    using Transform = void (*)(const int16_t* in, uint8_t* dst);
    using SimpleFilter = void (*)(uint8_t* p, int stride, int thresh);
    using LumaFilter = void (*)(uint8_t* p, int stride, int thresh, int ithresh, int hevThresh);
    using ChromaFilter = void (*)(uint8_t* u, uint8_t* v, int stride, int thresh, int ithresh,
                                  int hevThresh);

    // The 4 blocks of an 8 x 8 chroma plane with full transforms.
    void transformUV(const int16_t* in, uint8_t* dst) const {
        transformTwo(in, dst);
        transformTwo(in + 32, dst + 4 * kVP8Bps);
    }
    // The 4 blocks of an 8 x 8 chroma plane, those with a non-zero DC, by their DC alone.
    void transformDCUV(const int16_t* in, uint8_t* dst) const {
        if (in[0]) transformDC(in, dst);
        if (in[16]) transformDC(in + 16, dst + 4);
        if (in[32]) transformDC(in + 32, dst + 4 * kVP8Bps);
        if (in[48]) transformDC(in + 48, dst + 4 * kVP8Bps + 4);
    }

    Transform transformOne = transformOnePlain;
    // transformOne on a block and on the next one (coefficients + 16, destination 4 columns
    // to the right).
    Transform transformTwo = transformTwoPlain;
    Transform transformAC3 = transformAC3Plain;
    Transform transformDC = transformDCPlain;

    SimpleFilter simpleVFilter16 = simpleVFilter16Plain;
    SimpleFilter simpleHFilter16 = simpleHFilter16Plain;
    SimpleFilter simpleVFilter16i = simpleVFilter16iPlain;
    SimpleFilter simpleHFilter16i = simpleHFilter16iPlain;
    LumaFilter vFilter16 = vFilter16Plain;
    LumaFilter hFilter16 = hFilter16Plain;
    LumaFilter vFilter16i = vFilter16iPlain;
    LumaFilter hFilter16i = hFilter16iPlain;
    ChromaFilter vFilter8 = vFilter8Plain;
    ChromaFilter hFilter8 = hFilter8Plain;
    ChromaFilter vFilter8i = vFilter8iPlain;
    ChromaFilter hFilter8i = hFilter8iPlain;

    // The fancy upsampler over the row converter.
    void upsample(const uint8_t* topY, const uint8_t* bottomY, const uint8_t* topU,
                  const uint8_t* topV, const uint8_t* curU, const uint8_t* curV, uint8_t* topDst,
                  uint8_t* bottomDst, int len) const {
        upsampleRows(topY, bottomY, topU, topV, curU, curV, topDst, bottomDst, len, yuvRow,
                     chromaPairs);
    }

    VP8YuvRowFunc yuvRow = yuvRowToRgbaPlain;
    VP8ChromaPairsFunc chromaPairs = chromaPairsPlain;
};

// The kernel tables this processor runs, from the plain one to the fastest (the decoder copies
// the best into each frame's state); the tests check every table against the plain one.
const KernelSets<VP8Filter>& vp8KernelSets();

}  // namespace codec
