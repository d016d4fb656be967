// Prediction and residual addition of one macroblock row in the work block, and the copy into
// the row cache.
#include <cstring>

#include "formats/webp/vp8.h"

namespace codec {

namespace {

// Offsets of the top-left samples in the work block.
constexpr int kYOffset = kVP8Bps + 8;
// Rows 1 to 16 of the work block hold luma, and row 17 is left free for the samples above the
// chroma. With a stride of 32, luma starts at 40, U at 584 (row 18, column 8) and V at 600 (column
// 24), so V's 8 columns end exactly at the row's end.
constexpr int kUOffset = kYOffset + 16 * kVP8Bps + kVP8Bps;
constexpr int kVOffset = kUOffset + 16;

// The DC mode for a block on the frame's top or left edge.
int checkMode(int mbX, int mbY, int mode) {
    // Only DC changes at an edge; the other modes read the 127 and 129 border samples written by
    // reconstructRow. At mbX 0, mbY 3 the result is kDcPredNoLeft, 5, which picks dc16NoLeft or
    // dc8uvNoLeft. These values overlap sub-block modes, so they may index only the 7-entry
    // tables.
    if (mode != kDcPred) return mode;
    if (mbX == 0) return mbY == 0 ? kDcPredNoTopLeft : kDcPredNoLeft;
    return mbY == 0 ? kDcPredNoTop : kDcPred;
}

}  // namespace

// Looks only at the top two bits, so callers shift the wanted block's code up to bits 30-31. Code
// 0 leaves the prediction as it is.
void VP8::doTransform(uint32_t bits, const int16_t* src, uint8_t* dst) const {
    switch (bits >> 30) {
        case 3:
            dsp_.transformOne(src, dst);
            break;
        case 2:
            dsp_.transformAC3(src, dst);
            break;
        case 1:
            dsp_.transformDC(src, dst);
            break;
        default:
            break;
    }
}

// Macroblocks must go from left to right: each takes its left column from the one still in the
// work block, and yuvT_ is overwritten column by column behind the reads.
void VP8::reconstructRow() {
    uint8_t* const yDst = yuvBlock_.data() + kYOffset;
    uint8_t* const uDst = yuvBlock_.data() + kUOffset;
    uint8_t* const vDst = yuvBlock_.data() + kVOffset;
    const int mbY = mbY_;

    for (int mbX = 0; mbX < mbWidth_; ++mbX) {
        const VP8MBData& block = mbData_[mbX];
        VP8TopSamples& top = yuvT_[mbX];

        // The left column and the above-left corner.
        if (mbX == 0) {
            for (int j = 0; j < 16; ++j) yDst[j * kVP8Bps - 1] = 129;
            for (int j = 0; j < 8; ++j) {
                uDst[j * kVP8Bps - 1] = 129;
                vDst[j * kVP8Bps - 1] = 129;
            }
            // In the first row the corner is 127 instead, set by the memset below.
            if (mbY > 0) yDst[-1 - kVP8Bps] = uDst[-1 - kVP8Bps] = vDst[-1 - kVP8Bps] = 129;
        } else {
            // Starting at -1 also moves the end of the old row above into the corner, so this must
            // run before that row is replaced.
            for (int j = -1; j < 16; ++j)
                std::memcpy(yDst + j * kVP8Bps - 4, yDst + j * kVP8Bps + 12, 4);
            for (int j = -1; j < 8; ++j) {
                std::memcpy(uDst + j * kVP8Bps - 4, uDst + j * kVP8Bps + 4, 4);
                std::memcpy(vDst + j * kVP8Bps - 4, vDst + j * kVP8Bps + 4, 4);
            }
        }

        // The row above.
        if (mbY > 0) {
            std::memcpy(yDst - kVP8Bps, top.y.data(), 16);
            std::memcpy(uDst - kVP8Bps, top.u.data(), 8);
            std::memcpy(vDst - kVP8Bps, top.v.data(), 8);
        } else if (mbX == 0) {
            // 127 from the corner to the last above-right sample, for the whole first row.
            std::memset(yDst - kVP8Bps - 1, 127, 16 + 4 + 1);
            std::memset(uDst - kVP8Bps - 1, 127, 8 + 1);
            std::memset(vDst - kVP8Bps - 1, 127, 8 + 1);
        }

        const int16_t* coeffs = block.coefficients.data();
        if (block.isIntra4x4) {
            uint8_t* topRight = yDst - kVP8Bps + 16;
            if (mbY > 0) {
                // yuvT_[mbX + 1] still holds the row above, as its column has not been
                // reconstructed yet. The last column has no such neighbour and repeats its own
                // last sample above.
                if (mbX >= mbWidth_ - 1) {
                    std::memset(topRight, top.y[15], 4);
                } else {
                    std::memcpy(topRight, yuvT_[mbX + 1].y.data(), 4);
                }
            }
            // The sub-blocks of the right column below the first row use the macroblock's
            // above-right samples.
            for (int r = 3; r < 12; r += 4) std::memcpy(topRight + (r + 1) * kVP8Bps, topRight, 4);
            uint32_t bits = block.nonZeroY;
            for (int n = 0; n < 16; ++n, bits <<= 2) {
                uint8_t* dst = yDst + 4 * kVP8Bps * (n >> 2) + 4 * (n & 3);
                // The residual is added before the next sub-block is predicted, since that one
                // reads these finished samples as its neighbours.
                kPredLuma4[block.yModes[n]](dst);
                doTransform(bits, coeffs + 16 * n, dst);
            }
        } else {
            kPredLuma16[checkMode(mbX, mbY, block.yModes[0])](yDst);
            if (block.nonZeroY != 0) {
                // Neighbouring blocks with full transforms go in pairs.
                uint32_t bits = block.nonZeroY;
                for (int n = 0; n < 16; n += 2, bits <<= 4) {
                    uint8_t* dst = yDst + 4 * kVP8Bps * (n >> 2) + 4 * (n & 3);
                    // 0xf means that code 3 stands for both n and n + 1, which share a line of
                    // blocks because n is even.
                    if ((bits >> 28) == 0xf) {
                        dsp_.transformTwo(coeffs + 16 * n, dst);
                    } else {
                        doTransform(bits, coeffs + 16 * n, dst);
                        doTransform(bits << 2, coeffs + 16 * (n + 1), dst + 4);
                    }
                }
            }
        }

        // Chroma.
        const int uvMode = checkMode(mbX, mbY, block.uvMode);
        kPredChroma8[uvMode](uDst);
        kPredChroma8[uvMode](vDst);
        const uint32_t bitsU = block.nonZeroUV & 0xff;
        const uint32_t bitsV = block.nonZeroUV >> 8;
        if (bitsU != 0) {
            // 0xaa picks the high bit of each 2-bit code, set for codes 2 and 3. So 0x41 (codes 1,
            // 0, 0, 1) takes the DC path and 0x81 the full one.
            if (bitsU & 0xaa) {
                dsp_.transformUV(coeffs + 256, uDst);
            } else {
                dsp_.transformDCUV(coeffs + 256, uDst);
            }
        }
        if (bitsV != 0) {
            if (bitsV & 0xaa) {
                dsp_.transformUV(coeffs + 320, vDst);
            } else {
                dsp_.transformDCUV(coeffs + 320, vDst);
            }
        }

        // The unfiltered bottom rows for the row below.
        if (mbY < mbHeight_ - 1) {
            // Saved only after this macroblock has used the old contents. Prediction reads yuvT_
            // and the work block, never the row cache.
            std::memcpy(top.y.data(), yDst + 15 * kVP8Bps, 16);
            std::memcpy(top.u.data(), uDst + 7 * kVP8Bps, 8);
            std::memcpy(top.v.data(), vDst + 7 * kVP8Bps, 8);
        }

        // Into the row cache.
        uint8_t* yOut = cacheY_.data() + cacheYOffset_ + 16 * mbX;
        uint8_t* uOut = cacheU_.data() + cacheUVOffset_ + 8 * mbX;
        uint8_t* vOut = cacheV_.data() + cacheUVOffset_ + 8 * mbX;
        for (int j = 0; j < 16; ++j) std::memcpy(yOut + j * cacheYStride_, yDst + j * kVP8Bps, 16);
        for (int j = 0; j < 8; ++j) {
            std::memcpy(uOut + j * cacheUVStride_, uDst + j * kVP8Bps, 8);
            std::memcpy(vOut + j * cacheUVStride_, vDst + j * kVP8Bps, 8);
        }
    }
}

}  // namespace codec
