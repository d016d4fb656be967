#pragma once

#include "formats/jpeg/jpeg_encoder_packed_block.h"
#include "formats/jpeg/jpeg_encoder_step_blocks.h"

// What the plain and the AVX2 step block coders share (jpeg_encoder_step_blocks.cpp,
// jpeg_encoder_step_blocks_avx2.cpp).

namespace codec {

namespace {

// The classes of the three components: Y, then Cb and Cr alike.
struct StepClasses {
    JpegStepClass of[3];
    explicit StepClasses(const JpegStepTable& t)
        : of{{t.offsets[0].data(), t.multipliers[0].data()},
             {t.offsets[1].data(), t.multipliers[1].data()},
             {t.offsets[1].data(), t.multipliers[1].data()}} {}
};

// The codes of the three blocks at one position, given their masks, each component at its own
// place in the code (their values differ in kind, and so do their branches).
[[gnu::always_inline]] inline void encodeTriple(JpegPackedBits::Cursor& cursor, const int16_t* h,
                                                const uint64_t masks[3], const StepClasses& classes,
                                                const JpegStepCoding& coding,
                                                int32_t predictors[3]) {
    encodeJpegStepBlock(cursor, h, masks[0], classes.of[0], predictors[0], *coding.dc[0],
                        *coding.ac[0]);
    encodeJpegStepBlock(cursor, h + 64, masks[1], classes.of[1], predictors[1], *coding.dc[1],
                        *coding.ac[1]);
    encodeJpegStepBlock(cursor, h + 128, masks[2], classes.of[2], predictors[2], *coding.dc[2],
                        *coding.ac[2]);
}

}  // namespace

}  // namespace codec
